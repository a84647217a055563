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

// Moves the rows of `r` up (or down) by `lines` and blanks the rows that
// are left behind.
void Scroll(VideoMemory& video, int lines, uint8_t attr, Rect r, bool up) {
  if (r.top > r.bottom || r.left > r.right) return;
  int height = r.bottom - r.top + 1;
  if (lines <= 0 || lines > height) lines = height;
  size_t width = static_cast<size_t>(r.right - r.left + 1) * 2;
  int kept = height - lines;
  // Rows are copied from the end they move towards, so none is overwritten before it is copied.
  for (int i = 0; i < kept; ++i) {
    int to = up ? r.top + i : r.bottom - i;
    std::memmove(RowAt(video, to, r.left), RowAt(video, up ? to + lines : to - lines, r.left), width);
  }
  int blank = up ? r.top + kept : r.top;
  for (int row = blank; row < blank + lines; ++row) BlankRow(video, row, r.left, r.right, attr);
}

}  // namespace

void VideoReset(VideoMemory& video) {
  for (int r = 0; r < VideoRows; ++r) BlankRow(video, r, 0, VideoCols - 1, 7);
  video.CursorRow = 1;
  video.CursorCol = 1;
}

void VideoScrollUp(VideoMemory& video, int lines, uint8_t attr, int top, int left, int bottom,
                   int right) {
  Scroll(video, lines, attr, ClampRect(top, left, bottom, right), true);
}

void VideoScrollDown(VideoMemory& video, int lines, uint8_t attr, int top, int left, int bottom,
                     int right) {
  Scroll(video, lines, attr, ClampRect(top, left, bottom, right), false);
}

void VideoSetCursor(VideoMemory& video, int row, int col) {
  video.CursorRow = std::clamp(row, 0, VideoRows - 1) + 1;
  video.CursorCol = std::clamp(col, 0, VideoCols - 1) + 1;
}

}  // namespace platform
