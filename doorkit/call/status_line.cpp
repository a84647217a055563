#include "doorkit/call/status_line.h"

#include <string>

#include "doorkit/call/call_clock.h"
#include "doorkit/call/open_close.h"
#include "doorkit/call/watchdogs.h"

namespace doorkit {
namespace {

int Number(const Door& door, NumberId id) { return door.Settings.Number(id); }
const std::string& Text(const Door& door, TextId id) { return door.Settings.Text(id); }

void StatusWrite(Door& door, std::string_view text, int row, int column) {
  DirectWrite(door, text, row, column, Number(door, NumberId::StatusColour));
}

std::string MinutesField(const Door& door, int32_t secondsLeft) {
  if (Number(door, NumberId::ClockRunning) != 1) return Text(door, TextId::PausedText);
  int32_t minutes = secondsLeft / 60 + 1;
  std::string field = minutes < 0 ? "-" : " ";
  field += std::to_string(minutes < 0 ? -static_cast<int64_t>(minutes) : minutes);
  return field + Text(door, TextId::MinutesSuffixText);
}

void Tick(Door& door) {
  int32_t secondsLeft = SecondsLeft(door);
  if (Number(door, NumberId::StatusLineOn) != 0) StatusWrite(door, MinutesField(door, secondsLeft), 25, 72);
  if (door.Call.Closing) return;
  if (secondsLeft < -1) TimeLimitExit(door);
  TimeWarning(door, secondsLeft);
}

void Redraw(Door& door) {
  if (Number(door, NumberId::StatusLineOn) == 0) return;
  StatusClearRows(door);
  StatusWrite(door, Text(door, TextId::StatusLeftText), 25, 2);
  const std::string& port =
      door.Call.LocalCall ? Text(door, TextId::StatusLocalText) : Text(door, TextId::ConnectionText);
  StatusWrite(door, port, 25, Number(door, NumberId::StatusPortColumn));
  if (door.Call.ScreenRows < 24) StatusWrite(door, Text(door, TextId::StatusRow24Text), 24, 1);
  Tick(door);
}

}  // namespace

void StatusUpdate(Door& door, int mode) {
  ClockElapsed(door);
  if (mode == 0) Tick(door);
  if (mode == 1) Redraw(door);
  DoorRunTimers(door);
}

void StatusClearRows(Door& door) {
  if (Number(door, NumberId::StatusLineOn) == 0) return;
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
