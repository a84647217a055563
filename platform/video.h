#pragma once
// The PC text screen: 80 x 25 cells of character and attribute in one
// 4,000-byte array, with the video services the kit expects of the BIOS
// (rectangle scroll up and down, cursor placement, the adapter probe).
#include <array>
#include <cstdint>
#include <cstring>

namespace platform {

inline constexpr int VideoCols = 80;
inline constexpr int VideoRows = 25;
inline constexpr int VideoBytes = VideoCols * VideoRows * 2;

struct VideoMemory {
  // The cells, each the CP437 character, then its attribute, laid out as
  // VideoCellOffset says; every write reaches them through VideoCells.
  std::array<uint8_t, VideoBytes> Bytes{};
  // While scrolls are deferred (VideoDeferScrolls to VideoSettle), rows 1
  // to RingRows of the screen are a ring, row 1 stored RingTop rows down:
  // a scroll of those rows, full width, turns the ring and moves no cell.
  // Outside that span RingTop is 0 and Bytes holds the rows in order.
  bool Deferring = false;
  int RingRows = 0;
  int RingTop = 0;
  int CursorRow = 1;  // hardware cursor, 1-based
  int CursorCol = 1;
  bool CursorVisible = true;
};

// Cells of one row, left to right: Cells[2 * i] is the character of the
// i-th, Cells[2 * i + 1] its attribute.
struct CellSpan {
  uint8_t* Cells;
  int Count;
};

// Where the cell of row `row`, column `col` (1-based) starts in Bytes.
inline constexpr int VideoCellOffset(int row, int col) { return ((row - 1) * VideoCols + col - 1) * 2; }

// Up to `count` cells of row `row` from column `col` (1-based), cut to the
// row and the screen: none when the row is off the screen; from column 1,
// the cells before it cut, when `col` is left of it. Every write to the
// cells goes through here (a span never crosses a row's end).
inline CellSpan VideoCells(VideoMemory& video, int row, int col, int count) {
  if (row < 1 || row > VideoRows) return {video.Bytes.data(), 0};
  if (row <= video.RingRows) {
    row += video.RingTop;
    if (row > video.RingRows) row -= video.RingRows;
  }
  if (col < 1) {
    count -= 1 - col;
    col = 1;
  }
  count = count < VideoCols + 1 - col ? count : VideoCols + 1 - col;
  if (count <= 0) return {video.Bytes.data(), 0};
  return {video.Bytes.data() + VideoCellOffset(row, col), count};
}

// A row's worth of one cell, character then attribute, prepared once so
// that filling cells is one copy a row.
class CellRow {
 public:
  CellRow(uint8_t ch, uint8_t attr) {
    uint64_t four = (uint64_t{attr} << 8 | ch) * 0x0001000100010001ull;
    for (size_t i = 0; i < bytes_.size(); i += sizeof four) std::memcpy(bytes_.data() + i, &four, sizeof four);
  }
  // Writes `cells` cells (at most a row) from `at`.
  void CopyTo(uint8_t* at, int cells) const { std::memcpy(at, bytes_.data(), static_cast<size_t>(cells) * 2); }

 private:
  std::array<uint8_t, VideoCols * 2> bytes_;
};

// Fills the screen with blanks in light grey on black and homes the cursor.
void VideoReset(VideoMemory& video);

// BIOS scroll of the rectangle rows top..bottom, columns left..right
// (0-based, inclusive, as the BIOS takes them) by `lines` rows; 0 lines, or
// more than the rectangle holds, blanks it whole. New rows are blanks in
// `attr`. Corners outside the screen are pulled onto it. Returns the cells
// moved or blanked.
int VideoScrollUp(VideoMemory& video, int lines, uint8_t attr, int top, int left, int bottom, int right);
int VideoScrollDown(VideoMemory& video, int lines, uint8_t attr, int top, int left, int bottom, int right);

// Defers the scrolls of rows from the top of the screen, full width, until
// VideoSettle: each turns a ring of rows instead of moving them, so that a
// text that scrolls line by line moves the cells once. Bytes is out of
// order meanwhile; VideoCells sees the rows where they stand.
void VideoDeferScrolls(VideoMemory& video);
// Puts the rows back in order in Bytes and ends the deferring.
void VideoSettle(VideoMemory& video);

// Places the hardware cursor (0-based row and column, as the BIOS takes them).
void VideoSetCursor(VideoMemory& video, int row, int col);

// The adapter probe: this screen is always a colour one.
inline bool VideoIsMonochrome() { return false; }

}  // namespace platform
