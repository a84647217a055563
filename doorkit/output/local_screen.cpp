#include "doorkit/output/local_screen.h"

#include <algorithm>
#include <cstring>

#include "doorkit/output/interpreter.h"

namespace doorkit {
namespace {

void Blank(uint8_t* cell, int attribute) {
  cell[0] = ' ';
  cell[1] = static_cast<uint8_t>(attribute);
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

void LocalCellOffset(LocalScreen& s) { s.CellOffset = (s.CursorRow - 1) * s.RowStride + s.CursorCol * 2 - 2; }

void LocalPutChar(LocalScreen& s, uint8_t b) {
  if (s.InsertMode && s.CursorCol < s.WindowRight) {
    uint8_t* from = LocalCell(s, s.CursorRow, s.CursorCol);
    std::memmove(from + 2, from, static_cast<size_t>(s.WindowRight - s.CursorCol) * 2);
  }
  uint8_t* cell = s.Video->Bytes.data() + s.CellOffset;
  cell[0] = b;
  cell[1] = static_cast<uint8_t>(s.Attribute);
  AdvanceAfterPut(s);
}

void LocalPutRun(LocalScreen& s, std::string_view glyphs) {
  if (s.InsertMode) {
    for (char c : glyphs) LocalPutChar(s, static_cast<uint8_t>(c));
    return;
  }
  const auto attr = static_cast<uint8_t>(s.Attribute);
  size_t at = 0;
  while (at < glyphs.size()) {
    // As far as the right edge of the window in one go, then the wrap.
    size_t room = static_cast<size_t>(s.WindowRight - s.CursorCol + 1);
    size_t take = std::min(room, glyphs.size() - at);
    uint8_t* cell = s.Video->Bytes.data() + s.CellOffset;
    for (size_t i = 0; i < take; ++i, cell += 2) {
      cell[0] = static_cast<uint8_t>(glyphs[at + i]);
      cell[1] = attr;
    }
    at += take;
    s.CursorCol += static_cast<int>(take) - 1;
    AdvanceAfterPut(s);
  }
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
    Blank(LocalCell(s, s.CursorRow, s.CursorCol), s.Attribute);
  }
  LocalCellOffset(s);
}

void LocalTab(LocalScreen& s) {
  s.CursorCol = std::min((s.CursorCol / 8) * 8 + 8, s.WindowRight);
  LocalCellOffset(s);
}

void LocalClearWindow(LocalScreen& s) {
  platform::VideoScrollUp(*s.Video, 0, static_cast<uint8_t>(s.Attribute), s.WindowTop - 1,
                          s.WindowLeft - 1, s.WindowBottom - 1, s.WindowRight - 1);
  s.CursorCol = s.WindowLeft;
  s.CursorRow = s.WindowTop;
  LocalCellOffset(s);
}

void LocalClearToEol(LocalScreen& s) {
  uint8_t* cell = LocalCell(s, s.CursorRow, s.CursorCol);
  for (int c = s.CursorCol; c <= s.WindowRight; ++c, cell += 2) Blank(cell, s.Attribute);
}

void LocalDeleteChar(LocalScreen& s) {
  uint8_t* at = LocalCell(s, s.CursorRow, s.CursorCol);
  std::memmove(at, at + 2, static_cast<size_t>(s.WindowRight - s.CursorCol) * 2);
  Blank(LocalCell(s, s.CursorRow, s.WindowRight), s.Attribute);
}

void LocalRepeatChar(LocalScreen& s, uint8_t b, int count) {
  for (int i = 0; i < count; ++i) {
    uint8_t* cell = s.Video->Bytes.data() + s.CellOffset;
    cell[0] = b;
    cell[1] = static_cast<uint8_t>(s.Attribute);
    AdvanceAfterPut(s);
  }
}

void LocalScrollUp(LocalScreen& s) {
  platform::VideoScrollUp(*s.Video, 1, static_cast<uint8_t>(s.Attribute), s.WindowTop - 1,
                          s.WindowLeft - 1, s.WindowBottom - 1, s.WindowRight - 1);
}

void LocalScrollArea(LocalScreen& s, int direction, int top, int left, int bottom, int right,
                     int lines, int attribute) {
  if (lines == 0) lines = s.ScreenRows;
  auto attr = static_cast<uint8_t>(attribute);
  if (direction == 1)
    platform::VideoScrollDown(*s.Video, lines, attr, top - 1, left - 1, bottom - 1, right - 1);
  else
    platform::VideoScrollUp(*s.Video, lines, attr, top - 1, left - 1, bottom - 1, right - 1);
}

void LocalFillArea(LocalScreen& s, uint8_t ch, uint8_t attr, int lines, int columns) {
  int farCol = s.CursorCol + columns;
  int farRow = s.CursorRow + lines;
  LocalClamp(s, farCol, farRow);
  for (int r = s.CursorRow; r < farRow; ++r) {
    uint8_t* cell = LocalCell(s, r, s.CursorCol);
    for (int c = s.CursorCol; c < farCol; ++c, cell += 2) {
      cell[0] = ch;
      cell[1] = attr;
    }
  }
}

void LocalClamp(const LocalScreen& s, int& column, int& row) {
  column = std::max(std::min(column, s.WindowRight), s.WindowLeft);
  row = std::max(std::min(row, s.WindowBottom), s.WindowTop);
}

void LocalPlaceCursor(LocalScreen& s) { platform::VideoSetCursor(*s.Video, s.CursorRow - 1, s.CursorCol - 1); }

}  // namespace doorkit
