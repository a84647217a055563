#pragma once
// The local copy of the caller's screen: the text window, the cursor and
// the current attribute over the video array, and the primitive operations
// the terminal interpreter performs on it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doorkit/output/screen_state.h"
#include "platform/video.h"

namespace doorkit {

// Sets the window the interpreter writes in, the cursor pulled into it.
void LocalSetWindow(LocalScreen& s, int left, int top, int right, int bottom);
// Up to `count` cells of row `row` from column `col` (1-based), cut to the
// row and the screen: every write to the screen's cells goes through here.
inline platform::CellSpan LocalCells(LocalScreen& s, int row, int col, int count) {
  return platform::VideoCells(*s.Video, row, col, count);
}
// Sets the cursor's cell offset from its row and column.
inline void LocalCellOffset(LocalScreen& s) { s.CellOffset = platform::VideoCellOffset(s.CursorRow, s.CursorCol); }
// Writes a glyph at the cursor and moves it on, wrapping and scrolling.
void LocalPutChar(LocalScreen& s, uint8_t b);
// LocalPutChar for each leading byte of text that glyph admits, a row's
// share at a time; returns how many bytes it wrote.
size_t LocalPutRun(LocalScreen& s, std::string_view text, const std::array<bool, 256>& glyph);
// A line feed on the bottom row of a full-width window, with the lines of
// plain glyphs and CRs after it in text up to its last LF: the window
// scrolls once for all of them, the lines are written where the scrolls
// would have left them, and the work counted is that of scrolling each
// time. Returns how many bytes of text it took.
size_t LocalLineFeedRun(LocalScreen& s, std::string_view text, const std::array<bool, 256>& glyph);
// Moves the cursor to the window's left column.
void LocalCarriageReturn(LocalScreen& s);
// Moves the cursor down a row, scrolling the window at its bottom.
void LocalLineFeed(LocalScreen& s);
// Moves the cursor left a column and blanks that cell.
void LocalBackspace(LocalScreen& s);
// Moves the cursor to the next tab stop.
void LocalTab(LocalScreen& s);
// Blanks the window in the attribute and homes the cursor.
void LocalClearWindow(LocalScreen& s);
// Blanks the cursor's row from the cursor to the window's edge.
void LocalClearToEol(LocalScreen& s);
// Deletes the cell at the cursor, the rest of the row moving left.
void LocalDeleteChar(LocalScreen& s);
// Writes a glyph `count` times from the cursor.
void LocalRepeatChar(LocalScreen& s, uint8_t b, int count);
// Scrolls the window up a row.
void LocalScrollUp(LocalScreen& s);
// direction 1 scrolls down, anything else up; 0 lines blanks the rectangle.
void LocalScrollArea(LocalScreen& s, int direction, int top, int left, int bottom, int right,
                     int lines, int attribute);
// Fills lines x columns cells from the cursor with a glyph and attribute.
void LocalFillArea(LocalScreen& s, uint8_t ch, uint8_t attr, int lines, int columns);
// Pulls a position into the window.
void LocalClamp(const LocalScreen& s, int& column, int& row);
// Places the console's cursor where the local cursor is.
void LocalPlaceCursor(LocalScreen& s);

}  // namespace doorkit
