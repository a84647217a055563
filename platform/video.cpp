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

// The cells of row `row` (0-based) from column `col` to the rectangle's right edge.
uint8_t* RowAt(VideoMemory& video, int row, int col) { return VideoCells(video, row + 1, col + 1, VideoCols).Cells; }

// Moves the rows of `r` up (or down) by `lines` and blanks the rows that
// are left behind; returns the cells of the rectangle.
int Scroll(VideoMemory& video, int lines, uint8_t attr, Rect r, bool up) {
  if (r.top > r.bottom || r.left > r.right) return 0;
  int height = r.bottom - r.top + 1;
  if (lines <= 0 || lines > height) lines = height;
  const int cols = r.right - r.left + 1;
  const size_t width = static_cast<size_t>(cols) * 2;
  const int kept = height - lines;
  if (cols == VideoCols) {
    // Full rows lie end to end: the kept rows move in one step.
    if (kept > 0)
      std::memmove(RowAt(video, up ? r.top : r.top + lines, 0), RowAt(video, up ? r.top + lines : r.top, 0),
                   width * static_cast<size_t>(kept));
  } else {
    // Rows are copied from the end they move towards, so none is overwritten before it is copied.
    for (int i = 0; i < kept; ++i) {
      int to = up ? r.top + i : r.bottom - i;
      std::memmove(RowAt(video, to, r.left), RowAt(video, up ? to + lines : to - lines, r.left), width);
    }
  }
  int blank = up ? r.top + kept : r.top;
  const CellRow blanks(' ', attr);
  for (int row = blank; row < blank + lines; ++row) blanks.CopyTo(RowAt(video, row, r.left), cols);
  return height * cols;
}

}  // namespace

void VideoReset(VideoMemory& video) {
  const CellRow blanks(' ', 7);
  for (int r = 0; r < VideoRows; ++r) blanks.CopyTo(RowAt(video, r, 0), VideoCols);
  video.CursorRow = 1;
  video.CursorCol = 1;
}

int VideoScrollUp(VideoMemory& video, int lines, uint8_t attr, int top, int left, int bottom, int right) {
  return Scroll(video, lines, attr, ClampRect(top, left, bottom, right), true);
}

int VideoScrollDown(VideoMemory& video, int lines, uint8_t attr, int top, int left, int bottom, int right) {
  return Scroll(video, lines, attr, ClampRect(top, left, bottom, right), false);
}

void VideoSetCursor(VideoMemory& video, int row, int col) {
  video.CursorRow = std::clamp(row, 0, VideoRows - 1) + 1;
  video.CursorCol = std::clamp(col, 0, VideoCols - 1) + 1;
}

}  // namespace platform
