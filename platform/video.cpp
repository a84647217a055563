#include "platform/video.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Lays the ring's rows back in order, row 1 first: the shorter of its two
// parts is set aside while the longer moves.
void Unturn(VideoMemory& video) {
  if (video.RingTop == 0) return;
  const size_t row = VideoCols * 2;
  const size_t front = static_cast<size_t>(video.RingTop) * row;  // the rows stored before row 1
  const size_t ring = static_cast<size_t>(video.RingRows) * row;
  const size_t back = ring - front;  // row 1 onwards
  std::array<uint8_t, VideoBytes / 2 + VideoCols * 2> moved;
  uint8_t* bytes = video.Bytes.data();
  if (front <= back) {
    std::memcpy(moved.data(), bytes, front);
    std::memmove(bytes, bytes + front, back);
    std::memcpy(bytes + back, moved.data(), front);
  } else {
    std::memcpy(moved.data(), bytes + front, back);
    std::memmove(bytes + back, bytes, front);
    std::memcpy(bytes, moved.data(), back);
  }
  video.RingTop = 0;
}

// Blanks a full row in `attr`.
void BlankRow(uint8_t* row, uint8_t attr) {
#if defined(__SSE2__)
  const __m128i cells = _mm_set1_epi16(static_cast<short>(attr << 8 | ' '));
  for (int i = 0; i < VideoCols * 2; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), cells);
#else
  CellRow(' ', attr).CopyTo(row, VideoCols);
#endif
}

// Moves the rows of `r` up (or down) by `lines` and blanks the rows that
// are left behind; returns the cells of the rectangle.
int Scroll(VideoMemory& video, int lines, uint8_t attr, Rect r, bool up) {
  if (up && lines == 1 && video.Deferring && r.top == 0 && r.bottom + 1 == video.RingRows && r.bottom > 0 && r.left == 0 &&
      r.right == VideoCols - 1) {
    // A text's line by line scroll of the ring as it stands, the commonest by far.
    if (++video.RingTop == video.RingRows) video.RingTop = 0;
    BlankRow(RowAt(video, r.bottom, 0), attr);
    return video.RingRows * VideoCols;
  }
  if (r.top > r.bottom || r.left > r.right) return 0;
  int height = r.bottom - r.top + 1;
  if (lines <= 0 || lines > height) lines = height;
  const int cols = r.right - r.left + 1;
  const size_t width = static_cast<size_t>(cols) * 2;
  const int kept = height - lines;
  int blank = up ? r.top + kept : r.top;
  if (video.Deferring && r.top == 0 && cols == VideoCols && kept > 0) {
    // The ring's rows are these rows: it turns, and the rows it brings round are blanked.
    if (video.RingRows != height) {
      Unturn(video);
      video.RingRows = height;
    }
    video.RingTop += up ? lines : kept;
    if (video.RingTop >= height) video.RingTop -= height;
    for (int row = blank; row < blank + lines; ++row) BlankRow(RowAt(video, row, 0), attr);
    return height * cols;
  }
  const CellRow blanks(' ', attr);
  Unturn(video);  // the rows below stand in order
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
  for (int row = blank; row < blank + lines; ++row) blanks.CopyTo(RowAt(video, row, r.left), cols);
  return height * cols;
}

}  // namespace

void VideoReset(VideoMemory& video) {
  video.RingTop = 0;  // every row is blanked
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

void VideoDeferScrolls(VideoMemory& video) { video.Deferring = true; }

void VideoSettle(VideoMemory& video) {
  Unturn(video);
  video.Deferring = false;
  video.RingRows = 0;
}

void VideoSetCursor(VideoMemory& video, int row, int col) {
  video.CursorRow = std::clamp(row, 0, VideoRows - 1) + 1;
  video.CursorCol = std::clamp(col, 0, VideoCols - 1) + 1;
}

}  // namespace platform
