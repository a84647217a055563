#include "doorkit/call/status_row.h"

#include <string>

namespace doorkit {

void StatusWrite(Door& door, std::string_view text, int row, int column) {
  DirectWrite(door, text, row, column, door.Settings.Number(NumberId::StatusColour));
}

void StatusClearRows(Door& door) {
  if (door.Settings.Number(NumberId::StatusLineOn) == 0) return;
  for (int row = door.Call.ScreenRows + 1; row <= 25; ++row) StatusWrite(door, std::string(80, ' '), row, 1);
}

void StatusMessage(Door& door, std::string_view text) {
  StatusWrite(door, std::string(80, ' '), 25, 1);
  // A text too long to centre starts at column 1.
  int column = (80 - static_cast<int>(text.size())) / 2;
  StatusWrite(door, text, 25, column < 1 ? 1 : column);
}

void DirectWrite(Door& door, std::string_view text, int row, int column, int attribute) {
  auto& bytes = door.Os.Video.Bytes;
  int cell = (row - 1) * platform::VideoCols + column - 1;
  for (char c : text) {
    if (cell >= 0 && cell < platform::VideoCols * platform::VideoRows) {
      bytes[static_cast<size_t>(cell) * 2] = static_cast<uint8_t>(c);
      bytes[static_cast<size_t>(cell) * 2 + 1] = static_cast<uint8_t>(attribute);
    }
    ++cell;
  }
}

}  // namespace doorkit
