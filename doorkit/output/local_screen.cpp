#include "doorkit/output/local_screen.h"

#include <algorithm>
#include <cstring>

#include "doorkit/output/interpreter.h"
#include "doorkit/output/local_screen_cells.h"

namespace doorkit {
namespace {

// Blanks `cells` cells of a row from a column in the current attribute.
void BlankCells(LocalScreen& s, int row, int col, int cells) {
  const platform::CellSpan span = LocalCells(s, row, col, cells);
  platform::CellRow(' ', static_cast<uint8_t>(s.Attribute)).CopyTo(span.Cells, span.Count);
  s.Work += cells;
}

// Wrap at once past the right edge; scroll past the bottom.
void AdvanceAfterPut(LocalScreen& s) {
  s.CursorCol += 1;
  if (s.CursorCol > s.WindowRight) {
    s.CursorCol = s.WindowLeft;
    s.CursorRow += 1;
    if (s.CursorRow > s.WindowBottom) {
      s.CursorRow = s.WindowBottom;
      LocalScrollUp(s);
    }
  }
  LocalCellOffset(s);
}

// The cells from `cell` to the end of the screen's cells, which the wide
// glyph steps may write back as they were.
size_t CellsToTheEnd(const LocalScreen& s, const uint8_t* cell) {
  return static_cast<size_t>(s.Video->Bytes.data() + s.Video->Bytes.size() - cell) / 2;
}

}  // namespace

void LocalScreenInit(LocalScreen& s, Interpreter& term, int screenRows) {
  s.Attribute = 7;
  s.ScreenRows = screenRows;
  InterpreterReset(term);
  term.WalkBudget = WalkKept;  // a new screen's walks start with a full carry
  term.AnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};
  LocalSetWindow(s, 1, 1, 80, screenRows);
}

void LocalSetWindow(LocalScreen& s, int left, int top, int right, int bottom) {
  s.WindowLeft = 1;
  s.WindowTop = 1;
  s.WindowRight = 80;
  s.WindowBottom = 25;
  // Left and top below 1 would put the window off the screen.
  if (left >= 1 && top >= 1 && left <= right && top <= bottom && right <= 80 && bottom <= 25) {
    s.WindowLeft = left;
    s.WindowTop = top;
    s.WindowRight = right;
    s.WindowBottom = bottom;
  }
  s.CursorCol = s.SavedCol = s.WindowLeft;
  s.CursorRow = s.SavedRow = s.WindowTop;
  LocalCellOffset(s);
}

void LocalPutChar(LocalScreen& s, uint8_t b) {
  const platform::CellSpan row = LocalCells(s, s.CursorRow, s.CursorCol, s.WindowRight - s.CursorCol + 1);
  if (s.InsertMode && s.CursorCol < s.WindowRight) {
    if (row.Count > 1) std::memmove(row.Cells + 2, row.Cells, static_cast<size_t>(row.Count - 1) * 2);
    s.Work += s.WindowRight - s.CursorCol;
  }
  if (row.Count > 0) {
    row.Cells[0] = b;
    row.Cells[1] = static_cast<uint8_t>(s.Attribute);
  }
  s.Work += 1;
  AdvanceAfterPut(s);
}

size_t LocalPutRun(LocalScreen& s, std::string_view text, const std::array<bool, 256>& glyph) {
  size_t at = 0;
  if (s.InsertMode) {
    for (; at < text.size() && glyph[static_cast<uint8_t>(text[at])]; ++at)
      LocalPutChar(s, static_cast<uint8_t>(text[at]));
    return at;
  }
  const auto attr = static_cast<uint8_t>(s.Attribute);
  for (;;) {
    // Up to the cell before the window's right edge in one go, which both
    // finds the run's end and writes it; the edge cell wraps. Every byte
    // the glyph table turns away is below 0x20.
    const platform::CellSpan row = LocalCells(s, s.CursorRow, s.CursorCol, s.WindowRight - s.CursorCol + 1);
    const size_t room = row.Count > 1 ? static_cast<size_t>(row.Count - 1) : 0;
    const size_t n = LocalGlyphCells(row.Cells, reinterpret_cast<const uint8_t*>(text.data()) + at,
                                     std::min(text.size() - at, room), attr, glyph, text.size() - at,
                                     CellsToTheEnd(s, row.Cells));
    at += n;
    s.CursorCol += static_cast<int>(n);
    s.CellOffset += static_cast<int>(n) * 2;
    s.Work += static_cast<int64_t>(n);
    if (at == text.size() || !glyph[static_cast<uint8_t>(text[at])]) return at;
    if (row.Count > 0) {
      row.Cells[n * 2] = static_cast<uint8_t>(text[at]);
      row.Cells[n * 2 + 1] = attr;
    }
    ++at;
    s.Work += 1;
    AdvanceAfterPut(s);
  }
}

size_t LocalLineFeedRun(LocalScreen& s, std::string_view text, const std::array<bool, 256>& glyph) {
  if (s.CursorRow != s.WindowBottom || s.WindowLeft != 1 || s.WindowRight != platform::VideoCols || s.InsertMode) {
    LocalLineFeed(s);
    return 0;
  }
  // How far the lines reach: every LF scrolls; a glyph in the last column
  // would wrap, and any other byte may do anything, so they end it. The
  // plain bytes between two controls are passed in one scan.
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t taken = 0;
  int lines = 1;
  for (int col = s.CursorCol; taken < text.size(); ++taken) {
    const size_t room = std::min(text.size() - taken, static_cast<size_t>(s.WindowRight - col));
    const size_t plain = LocalPlainBytes(bytes + taken, room);
    taken += plain;
    col += static_cast<int>(plain);
    if (taken == text.size()) break;
    const uint8_t b = bytes[taken];
    if (b == '\n') {
      ++lines;
    } else if (b == '\r') {
      col = 1;
    } else if (b < 0x20 && glyph[b] && col < s.WindowRight) {
      ++col;
    } else {
      break;
    }
  }
  while (taken > 0 && text[taken - 1] != '\n') --taken;  // the bytes after the last LF are the loop's again
  const int height = s.WindowBottom - s.WindowTop + 1;
  const int kept = std::max(height - lines, 0);
  const auto attr = static_cast<uint8_t>(s.Attribute);
  platform::VideoScrollUp(*s.Video, height - kept, attr, s.WindowTop - 1, 0, s.WindowBottom - 1, platform::VideoCols - 1);
  // Line i of the lines after this LF ends `lines - i` rows above the bottom.
  int row = s.WindowBottom - lines + 1, col = s.CursorCol;
  // The glyphs between line ends go to their row in runs, the work in a
  // local (stores into the cells could alias the screen's record).
  int64_t written = 0;
  for (size_t i = 0; i < taken;) {
    if (bytes[i] == '\n') {
      ++row;
      ++i;
    } else if (bytes[i] == '\r') {
      col = 1;
      ++i;
    } else {
      // The scan above let a glyph in only before the right edge. A line
      // that the later line feeds scroll away is passed over.
      const size_t room = std::min(taken - i, static_cast<size_t>(s.WindowRight - col));
      size_t n = 0;
      if (row >= s.WindowTop) {
        const platform::CellSpan cells = LocalCells(s, row, col, static_cast<int>(room));
        n = LocalGlyphCells(cells.Cells, bytes + i, static_cast<size_t>(cells.Count), attr, glyph, text.size() - i,
                            CellsToTheEnd(s, cells.Cells));
      }
      n += LocalPlainBytes(bytes + i + n, room - n);
      while (n < room && glyph[bytes[i + n]]) ++n;
      i += n;
      col += static_cast<int>(n);
      written += static_cast<int64_t>(n);
    }
  }
  s.Work += written + int64_t{lines} * height * platform::VideoCols;
  s.CursorCol = col;
  LocalCellOffset(s);
  return taken;
}

void LocalCarriageReturn(LocalScreen& s) {
  s.CursorCol = s.WindowLeft;
  LocalCellOffset(s);
}

void LocalLineFeed(LocalScreen& s) {
  s.CursorRow += 1;
  if (s.CursorRow > s.WindowBottom) {
    s.CursorRow = s.WindowBottom;
    LocalScrollUp(s);
  }
  LocalCellOffset(s);
}

void LocalBackspace(LocalScreen& s) {
  if (s.CursorCol > s.WindowLeft) {
    s.CursorCol -= 1;
    BlankCells(s, s.CursorRow, s.CursorCol, 1);
  }
  LocalCellOffset(s);
}

void LocalTab(LocalScreen& s) {
  s.CursorCol = std::min((s.CursorCol / 8) * 8 + 8, s.WindowRight);
  LocalCellOffset(s);
}

void LocalClearWindow(LocalScreen& s) {
  s.Work += platform::VideoScrollUp(*s.Video, 0, static_cast<uint8_t>(s.Attribute), s.WindowTop - 1,
                          s.WindowLeft - 1, s.WindowBottom - 1, s.WindowRight - 1);
  s.CursorCol = s.WindowLeft;
  s.CursorRow = s.WindowTop;
  LocalCellOffset(s);
}

void LocalClearToEol(LocalScreen& s) {
  BlankCells(s, s.CursorRow, s.CursorCol, s.WindowRight - s.CursorCol + 1);
}

void LocalDeleteChar(LocalScreen& s) {
  const platform::CellSpan row = LocalCells(s, s.CursorRow, s.CursorCol, s.WindowRight - s.CursorCol + 1);
  if (row.Count > 1) std::memmove(row.Cells, row.Cells + 2, static_cast<size_t>(row.Count - 1) * 2);
  s.Work += s.WindowRight - s.CursorCol;
  BlankCells(s, s.CursorRow, s.WindowRight, 1);
}

void LocalRepeatChar(LocalScreen& s, uint8_t b, int count) {
  const platform::CellRow cells(b, static_cast<uint8_t>(s.Attribute));
  s.Work += count;
  while (count > 0) {
    // The cells up to the right edge in one copy; the edge cell wraps.
    int take = std::min(count, s.WindowRight - s.CursorCol + 1);
    const platform::CellSpan span = LocalCells(s, s.CursorRow, s.CursorCol, take);
    cells.CopyTo(span.Cells, span.Count);
    count -= take;
    if (s.CursorCol + take > s.WindowRight) {
      s.CursorCol = s.WindowRight;
      AdvanceAfterPut(s);
    } else {
      s.CursorCol += take;
      s.CellOffset += take * 2;
    }
  }
}

void LocalScrollUp(LocalScreen& s) {
  s.Work += platform::VideoScrollUp(*s.Video, 1, static_cast<uint8_t>(s.Attribute), s.WindowTop - 1,
                          s.WindowLeft - 1, s.WindowBottom - 1, s.WindowRight - 1);
}

void LocalScrollArea(LocalScreen& s, int direction, int top, int left, int bottom, int right,
                     int lines, int attribute) {
  if (lines == 0) lines = s.ScreenRows;
  auto attr = static_cast<uint8_t>(attribute);
  if (direction == 1)
    s.Work += platform::VideoScrollDown(*s.Video, lines, attr, top - 1, left - 1, bottom - 1, right - 1);
  else
    s.Work += platform::VideoScrollUp(*s.Video, lines, attr, top - 1, left - 1, bottom - 1, right - 1);
}

void LocalFillArea(LocalScreen& s, uint8_t ch, uint8_t attr, int lines, int columns) {
  int farCol = s.CursorCol + columns;
  int farRow = s.CursorRow + lines;
  LocalClamp(s, farCol, farRow);
  if (farCol <= s.CursorCol) return;
  const platform::CellRow cells(ch, attr);
  for (int r = s.CursorRow; r < farRow; ++r) {
    const platform::CellSpan span = LocalCells(s, r, s.CursorCol, farCol - s.CursorCol);
    cells.CopyTo(span.Cells, span.Count);
    s.Work += farCol - s.CursorCol;
  }
}

void LocalClamp(const LocalScreen& s, int& column, int& row) {
  column = std::max(std::min(column, s.WindowRight), s.WindowLeft);
  row = std::max(std::min(row, s.WindowBottom), s.WindowTop);
}

void LocalPlaceCursor(LocalScreen& s) { platform::VideoSetCursor(*s.Video, s.CursorRow - 1, s.CursorCol - 1); }

}  // namespace doorkit
