/*
 * Puts characters and colours straight into the video array, with rows and columns counted from 1.
 * The status functions all end in DirectWrite, which does not touch the cursor.
 */
#include "doorkit/call/status_row.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "doorkit/call/call_parts_internal.h"
#include "platform/video.h"

namespace doorkit {

void StatusWrite(Door& door, std::string_view text, int row, int column) {
  DirectWrite(door, text, row, column, door.Settings.Number(NumberId::StatusColour));
}

void StatusClearRows(Door& door) {
  if (door.Settings.Number(NumberId::StatusLineOn) == 0) return;
  // With 24 screen rows this blanks row 25, with 23 rows 24 and 25, and with 25 none.
  for (int row = CallOf(door).Call.ScreenRows + 1; row <= 25; ++row) StatusWrite(door, std::string(80, ' '), row, 1);
}

void StatusMessage(Door& door, std::string_view text) {
  StatusWrite(door, std::string(80, ' '), 25, 1);
  // A text too long to centre starts at column 1.
  int column = (80 - static_cast<int>(text.size())) / 2;
  // A text of 20 bytes starts at column 30.
  StatusWrite(door, text, 25, column < 1 ? 1 : column);
}

void DirectWrite(Door& door, std::string_view text, int row, int column, int attribute) {
  // The text runs on in reading order, from a row's end to the next row.
  constexpr int64_t ScreenCells = int64_t{platform::VideoCols} * platform::VideoRows;
  // Cells count from 0: on 80 columns, row 25, column 72 is 24 * 80 + 71 = 1991.
  int64_t cell = (int64_t{row} - 1) * platform::VideoCols + column - 1;
  size_t at = 0;
  if (cell < 0) {
    // A start of -3 skips three characters, and the fourth lands in cell 0.
    at = static_cast<size_t>(std::min<int64_t>(-cell, static_cast<int64_t>(text.size())));
    cell = 0;
  }
  while (at < text.size() && cell < ScreenCells) {
    const int left = static_cast<int>(std::min<size_t>(text.size() - at, platform::VideoCols));
    // The span may hold fewer cells than asked for, so the loop moves on by its Count. Each cell
    // is two bytes, character then attribute.
    const platform::CellSpan cells = platform::VideoCells(door.Os.Video, static_cast<int>(cell / platform::VideoCols) + 1,
                                                          static_cast<int>(cell % platform::VideoCols) + 1, left);
    for (int i = 0; i < cells.Count; ++i) {
      cells.Cells[i * 2] = static_cast<uint8_t>(text[at + static_cast<size_t>(i)]);
      cells.Cells[i * 2 + 1] = static_cast<uint8_t>(attribute);
    }
    at += static_cast<size_t>(cells.Count);
    cell += cells.Count;
  }
}

}  // namespace doorkit
