#pragma once
// The call's ending inside the kit, beside call_end.h: the endings the
// watchdogs lead a call to, and the steps on the way. Not installed.
#include <cstdint>

#include "doorkit/door.h"

namespace doorkit {

// Begins the call's ending for `reason` unless one is already under way;
// whatever closes the call next reports that reason.
void DoorBeginEnding(Door& door, DoorEnd reason);
// The console blank, its cursor home: before a call, and after a local one.
void ClearLocalScreen(Door& door);
// Drops the line for HangUpTicks ticks: the caller's connection ends.
void HangUp(Door& door);
// Tells of the lost carrier on the status row and closes the call.
[[noreturn]] void NoCarrierExit(Door& door);
// Tells the caller the time is up and closes the call.
[[noreturn]] void TimeLimitExit(Door& door);
// Warns the caller that `secondsLeft` seconds are left.
void TimeWarning(Door& door, int32_t secondsLeft);

}  // namespace doorkit
