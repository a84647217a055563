#pragma once
// The status line's tick: the caller's minutes on the status row, the
// time warning and limit, and the door's timers.
#include "doorkit/call/status_row.h"
#include "doorkit/door.h"

namespace doorkit {

// Mode 0: the clock tick (the time limit); 1: full redraw; StatusWaiting:
// the tick while the door waits on the caller, which also gives the time
// warning when it is due. A warning falls due at once on a call opened with
// little time left; given on the tick of a send it would come before the
// door's first screen, which wipes it.
inline constexpr int StatusWaiting = 2;
void StatusUpdate(Door& door, int mode);

}  // namespace doorkit
