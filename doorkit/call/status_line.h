#pragma once
// The status line's tick: the caller's minutes on the status row, the
// time warning and limit, and the door's timers.
#include "doorkit/call/status_row.h"
#include "doorkit/door.h"

namespace doorkit {

// What a status update does besides reading the clock and running the
// timers that are due; the numbers are the first interface's modes.
enum class StatusMode : int {
  Tick = 0,    // the clock tick: the minutes shown, the time limit
  Redraw = 1,  // the whole status line drawn again
  // The tick while the door waits on the caller, which also gives the time
  // warning when it is due. A warning falls due at once on a call opened
  // with little time left; given on the tick of a send it would come before
  // the door's first screen, which wipes it.
  Waiting = 2,
};
void StatusUpdate(Door& door, StatusMode mode);

}  // namespace doorkit
