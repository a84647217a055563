#pragma once
// The machine as a door reads it through its call's record, before the
// call opens as well as during it: the tick count and the local time, the
// stop signals, and the program's end.
#include <cstdint>

#include "doorkit/door.h"

namespace doorkit {

// The tick count runs at this many ticks a day from local midnight.
inline constexpr int32_t DoorTicksPerDay = 1573040;

// The local wall clock's time of day.
struct DoorTime {
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

// The tick count since local midnight, 0 .. DoorTicksPerDay - 1; it moves
// with the monotonic clock, never with a change of the wall clock.
int32_t DoorTicks(const Door& door);
// The local time of day, for a clock on the screen or a random seed.
DoorTime DoorLocalTime(const Door& door);

// Whether a stop signal (hang-up, terminate, interrupt, quit) arrived.
bool DoorStopRequested(const Door& door);
// Whether the first stop signal was the hang-up: the board saw the line drop.
bool DoorStopIsHangUp(const Door& door);

// Ends the program at once with `status`, every terminal mode the door
// changed restored; for a door that ends before its call opened (after
// DoorOpen, DoorClose is the way out).
[[noreturn]] void DoorEndProgram(Door& door, int status);

}  // namespace doorkit
