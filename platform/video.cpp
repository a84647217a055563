#include "platform/video.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

struct Rect {
  int top, left, bottom, right;
};

Rect ClampRect(int top, int left, int bottom, int right) {
  Rect r{std::clamp(top, 0, VideoRows - 1), std::clamp(left, 0, VideoCols - 1),
         std::clamp(bottom, 0, VideoRows - 1), std::clamp(right, 0, VideoCols - 1)};
  return r;
}

uint8_t* RowAt(VideoMemory& video, int row, int col) {
  return video.Bytes.data() + row * VideoCols * 2 + col * 2;
}

void BlankRow(VideoMemory& video, int row, int left, int right, uint8_t attr) {
  uint8_t* cell = RowAt(video, row, left);
  for (int c = left; c <= right; ++c, cell += 2) {
    cell[0] = ' ';
    cell[1] = attr;
  }
}

}  // namespace

void VideoReset(VideoMemory& video) {
  for (int r = 0; r < VideoRows; ++r) BlankRow(video, r, 0, VideoCols - 1, 7);
  video.CursorRow = 1;
  video.CursorCol = 1;
}

void VideoScrollUp(VideoMemory& video, int lines, uint8_t attr, int top, int left, int bottom,
                   int right) {
  Rect r = ClampRect(top, left, bottom, right);
  if (r.top > r.bottom || r.left > r.right) return;
  int height = r.bottom - r.top + 1;
  if (lines <= 0 || lines > height) lines = height;
  size_t width = static_cast<size_t>(r.right - r.left + 1) * 2;
  for (int row = r.top; row + lines <= r.bottom; ++row)
    std::memmove(RowAt(video, row, r.left), RowAt(video, row + lines, r.left), width);
  for (int row = r.bottom - lines + 1; row <= r.bottom; ++row) BlankRow(video, row, r.left, r.right, attr);
}

void VideoScrollDown(VideoMemory& video, int lines, uint8_t attr, int top, int left, int bottom,
                     int right) {
  Rect r = ClampRect(top, left, bottom, right);
  if (r.top > r.bottom || r.left > r.right) return;
  int height = r.bottom - r.top + 1;
  if (lines <= 0 || lines > height) lines = height;
  size_t width = static_cast<size_t>(r.right - r.left + 1) * 2;
  for (int row = r.bottom; row - lines >= r.top; --row)
    std::memmove(RowAt(video, row, r.left), RowAt(video, row - lines, r.left), width);
  for (int row = r.top; row < r.top + lines; ++row) BlankRow(video, row, r.left, r.right, attr);
}

void VideoSetCursor(VideoMemory& video, int row, int col) {
  video.CursorRow = std::clamp(row, 0, VideoRows - 1) + 1;
  video.CursorCol = std::clamp(col, 0, VideoCols - 1) + 1;
}

}  // namespace platform
