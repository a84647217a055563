/*
 * Reads the clock, shows the minutes left, acts on the time limit and runs the door's timers, all
 * through StatusUpdate. A redraw paints the fixed texts and then ends in the same tick, so the
 * minutes and the limit are handled there too. With the status line off, a tick still checks the
 * limit, but a redraw does nothing.
 */
#include "doorkit/call/status_line.h"

#include <string>

#include "doorkit/call/call_end.h"
#include "doorkit/call/call_end_internal.h"
#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/clock_count.h"
#include "doorkit/call/timers_internal.h"
#include "doorkit/call/timers.h"

namespace doorkit {
namespace {

int Number(const Door& door, NumberId id) { return door.Settings.Number(id); }
const std::string& Text(const Door& door, TextId id) { return door.Settings.Text(id); }

std::string MinutesField(const Door& door, int32_t secondsLeft) {
  if (Number(door, NumberId::ClockRunning) != 1) return Text(door, TextId::PausedText);
  // A begun minute counts as whole: 59 seconds show 1 and 60 show 2. At -120 the result is -1, and
  // the minus takes the place of the leading blank.
  int32_t minutes = secondsLeft / 60 + 1;
  std::string field = minutes < 0 ? "-" : " ";
  field += std::to_string(minutes < 0 ? -static_cast<int64_t>(minutes) : minutes);
  return field + Text(door, TextId::MinutesSuffixText);
}

void Tick(Door& door, bool waiting) {
  int32_t secondsLeft = SecondsLeft(door);
  if (Number(door, NumberId::StatusLineOn) != 0) StatusWrite(door, MinutesField(door, secondsLeft), 25, 72);
  // A call already closing still shows its minutes but is not ended or warned again.
  if (CallOf(door).Call.Closing) return;
  if (secondsLeft < -1) TimeLimitExit(door);
  if (waiting) TimeWarning(door, secondsLeft);
}

void Redraw(Door& door) {
  if (Number(door, NumberId::StatusLineOn) == 0) return;
  StatusClearRows(door);
  StatusWrite(door, Text(door, TextId::StatusLeftText), 25, 2);
  const std::string& port =
      CallOf(door).Call.LocalCall ? Text(door, TextId::StatusLocalText) : Text(door, TextId::ConnectionText);
  StatusWrite(door, port, 25, Number(door, NumberId::StatusPortColumn));
  // Row 24 is free for this text only when the caller's screen is shorter than 24 rows.
  if (CallOf(door).Call.ScreenRows < 24) StatusWrite(door, Text(door, TextId::StatusRow24Text), 24, 1);
  Tick(door, false);
}

}  // namespace

void StatusUpdate(Door& door, StatusMode mode) {
  ClockElapsed(door);
  if (mode == StatusMode::Tick || mode == StatusMode::Waiting) Tick(door, mode == StatusMode::Waiting);
  if (mode == StatusMode::Redraw) Redraw(door);
  DoorRunTimers(door);
}

// The numbered form (doorkit/classic.h): a mode other than 0, 1 and 2
// reads the clock and runs the timers only.
void StatusUpdate(Door& door, int mode) { StatusUpdate(door, static_cast<StatusMode>(mode)); }

}  // namespace doorkit
