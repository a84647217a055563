#pragma once
// The status line's tick: the caller's minutes on the status row, the
// time warning and limit, and the door's timers.
#include "doorkit/call/status_row.h"
#include "doorkit/door.h"

namespace doorkit {

// Mode 0: the clock tick (time warning and limit); 1: full redraw.
void StatusUpdate(Door& door, int mode);

}  // namespace doorkit
