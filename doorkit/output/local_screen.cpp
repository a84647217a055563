#include "doorkit/output/local_screen.h"

#include <algorithm>
#include <cstring>

#include "doorkit/output/interpreter.h"
#include "doorkit/output/local_screen_cells.h"

namespace doorkit {
namespace {

// Blanks `cells` cells of one row in the current attribute.
void BlankCells(LocalScreen& s, uint8_t* at, int cells) {
  platform::CellRow(' ', static_cast<uint8_t>(s.Attribute)).CopyTo(at, cells);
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

}  // namespace

void LocalScreenInit(LocalScreen& s, Interpreter& term, int screenRows) {
  s.Attribute = 7;
  s.ScreenRows = screenRows;
  InterpreterReset(term);
  term.WorkLimit = s.Work;  // no budget until text brings it
  term.AnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};
  LocalSetWindow(s, 1, 1, 80, screenRows);
}

void LocalSetWindow(LocalScreen& s, int left, int top, int right, int bottom) {
  s.RowStride = 160;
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
  if (s.InsertMode && s.CursorCol < s.WindowRight) {
    uint8_t* from = LocalCell(s, s.CursorRow, s.CursorCol);
    std::memmove(from + 2, from, static_cast<size_t>(s.WindowRight - s.CursorCol) * 2);
    s.Work += s.WindowRight - s.CursorCol;
  }
  uint8_t* cell = s.Video->Bytes.data() + s.CellOffset;
  cell[0] = b;
  cell[1] = static_cast<uint8_t>(s.Attribute);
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
    size_t room = static_cast<size_t>(s.WindowRight - s.CursorCol);
    size_t stop = std::min(text.size(), at + room);
    uint8_t* cell = s.Video->Bytes.data() + s.CellOffset;
    size_t from = at;
    at += LocalGlyphCells(cell, reinterpret_cast<const uint8_t*>(text.data()) + at, stop - at, attr, glyph);
    cell += (at - from) * 2;
    s.CursorCol += static_cast<int>(at - from);
    s.CellOffset += static_cast<int>(at - from) * 2;
    s.Work += static_cast<int64_t>(at - from);
    if (at == text.size() || !glyph[static_cast<uint8_t>(text[at])]) return at;
    cell[0] = static_cast<uint8_t>(text[at++]);
    cell[1] = attr;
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
  // would wrap, and any other byte may do anything, so they end it.
  size_t taken = 0;
  int lines = 1;
  for (int col = s.CursorCol; taken < text.size(); ++taken) {
    auto b = static_cast<uint8_t>(text[taken]);
    if (b == '\n') {
      ++lines;
      continue;
    }
    if (b == '\r') {
      col = 1;
    } else if (glyph[b] && col < s.WindowRight) {
      ++col;
    } else {
      break;
    }
  }
  while (taken > 0 && text[taken - 1] != '\n') --taken;  // the bytes after the last LF are the loop's again
  const int height = s.WindowBottom - s.WindowTop + 1;
  const int kept = std::max(height - lines, 0);
  uint8_t* top = LocalCell(s, s.WindowTop, 1);
  std::memmove(top, top + (height - kept) * s.RowStride, static_cast<size_t>(kept * s.RowStride));
  for (int row = s.WindowTop + kept; row <= s.WindowBottom; ++row) BlankCells(s, LocalCell(s, row, 1), platform::VideoCols);
  // Line i of the lines after this LF ends `lines - i` rows above the bottom.
  int row = s.WindowBottom - lines + 1, col = s.CursorCol;
  // The glyphs between line ends go to their row in runs, the work in a
  // local (stores into the cells could alias the screen's record).
  const auto attr = static_cast<uint8_t>(s.Attribute);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int64_t written = 0;
  for (size_t i = 0; i < taken;) {
    if (bytes[i] == '\n') {
      ++row;
      ++i;
    } else if (bytes[i] == '\r') {
      col = 1;
      ++i;
    } else {
      // The scan above let a glyph in only before the right edge.
      size_t n = 0;
      if (row >= s.WindowTop) {
        const size_t room = std::min(taken - i, static_cast<size_t>(s.WindowRight - col));
        n = LocalGlyphCells(LocalCell(s, row, col), bytes + i, room, attr, glyph);
      } else {  // a line the later line feeds scroll away
        while (i + n < taken && glyph[bytes[i + n]]) ++n;
      }
      i += n;
      col += static_cast<int>(n);
      written += static_cast<int64_t>(n);
    }
  }
  s.Work += written;
  s.Work += int64_t{lines} * height * platform::VideoCols - (height - kept) * platform::VideoCols;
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
    BlankCells(s, LocalCell(s, s.CursorRow, s.CursorCol), 1);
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
  BlankCells(s, LocalCell(s, s.CursorRow, s.CursorCol), s.WindowRight - s.CursorCol + 1);
}

void LocalDeleteChar(LocalScreen& s) {
  uint8_t* at = LocalCell(s, s.CursorRow, s.CursorCol);
  std::memmove(at, at + 2, static_cast<size_t>(s.WindowRight - s.CursorCol) * 2);
  s.Work += s.WindowRight - s.CursorCol;
  BlankCells(s, LocalCell(s, s.CursorRow, s.WindowRight), 1);
}

void LocalRepeatChar(LocalScreen& s, uint8_t b, int count) {
  const platform::CellRow cells(b, static_cast<uint8_t>(s.Attribute));
  s.Work += count;
  while (count > 0) {
    // The cells up to the right edge in one copy; the edge cell wraps.
    int take = std::min(count, s.WindowRight - s.CursorCol + 1);
    cells.CopyTo(s.Video->Bytes.data() + s.CellOffset, take);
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
  if (s.WindowLeft == 1 && s.WindowRight == platform::VideoCols && s.WindowTop < s.WindowBottom) {
    // Full-width rows lie end to end: the window moves up in one step.
    uint8_t* top = LocalCell(s, s.WindowTop, 1);
    std::memmove(top, top + s.RowStride, static_cast<size_t>((s.WindowBottom - s.WindowTop) * s.RowStride));
    s.Work += (s.WindowBottom - s.WindowTop) * platform::VideoCols;
    BlankCells(s, LocalCell(s, s.WindowBottom, 1), platform::VideoCols);
    return;
  }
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
    cells.CopyTo(LocalCell(s, r, s.CursorCol), farCol - s.CursorCol);
    s.Work += farCol - s.CursorCol;
  }
}

void LocalClamp(const LocalScreen& s, int& column, int& row) {
  column = std::max(std::min(column, s.WindowRight), s.WindowLeft);
  row = std::max(std::min(row, s.WindowBottom), s.WindowTop);
}

void LocalPlaceCursor(LocalScreen& s) { platform::VideoSetCursor(*s.Video, s.CursorRow - 1, s.CursorCol - 1); }

}  // namespace doorkit
