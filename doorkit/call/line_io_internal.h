#pragma once
// The line inside the kit, beside line_io.h: the kit's own look at the
// caller's line and the console keyboard (what waits for the door or the
// watchdogs), and the wait for the next event. Not installed.
#include <cstdint>

#include "doorkit/call/deadlines.h"
#include "doorkit/door.h"

namespace doorkit {

// A local key for the door: an Alt key is left for the watchdog's poll.
bool DoorKeyWaiting(Door& door);
// 1 when a caller byte or a key for the door waits.
int InputReady(Door& door);
// Whether a console key waits, read without waiting.
bool LocalKeyWaiting(Door& door);
// Whether the console's Alt key is held.
bool AltHeld(Door& door);
// 0 when none, the character code, or minus the scan code of an extended key.
int ReadLocalKey(Door& door);
// Blocks until caller input, a local key, a signal, or the next deadline
// of the call (TicksToDeadline), at most `most` ticks. What was sent to the
// caller goes out first.
void WaitForEvent(Door& door, int32_t most = LongestSleepTicks);

}  // namespace doorkit
