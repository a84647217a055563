#pragma once
// The call clock as a door reads and sets it: the caller's minutes, each
// reading or change shown on the status line at once.
#include "doorkit/door.h"

namespace doorkit {

// The caller's whole minutes left; returns them.
int MinutesLeft(Door& door);
// Gives the caller `minutes` from now on and shows them on the status line.
void SetMinutesLeft(Door& door, int minutes);
// Stops the call clock, as for a chat: the time used is kept.
void ClockPause(Door& door);
// Starts the call clock again after ClockPause.
void ClockResume(Door& door);

}  // namespace doorkit
