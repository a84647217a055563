#include "doorkit/call/call_clock.h"

#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/clock_count.h"
#include "doorkit/call/status_line.h"

namespace doorkit {
namespace {

// Whole minutes left as the status line shows them, counted from the budget.
int ShownMinutes(Door& door) { return static_cast<int>(SecondsLeft(door) / 60 + 1); }

}  // namespace

int MinutesLeft(Door& door) {
  StatusUpdate(door, StatusMode::Tick);
  return ClockMinutesLeft(door);
}

void SetMinutesLeft(Door& door, int minutes) {
  ClockGrant(door, minutes);
  StatusUpdate(door, StatusMode::Tick);
}

void ClockPause(Door& door) {
  // From the budget, so that a second pause keeps what the first one gave
  // back rather than counting the chat against the caller.
  StatusUpdate(door, StatusMode::Tick);
  CallOf(door).Clock.SavedMinutes = ShownMinutes(door);
  door.Settings.Number(NumberId::ClockRunning) = 0;
}

void ClockResume(Door& door) {
  SetMinutesLeft(door, CallOf(door).Clock.SavedMinutes);
  door.Settings.Number(NumberId::ClockRunning) = 1;
}

}  // namespace doorkit
