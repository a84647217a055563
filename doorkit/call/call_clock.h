#pragma once
// The call clock as a door reads and sets it: the caller's minutes, each
// reading or change shown on the status line at once.
#include "doorkit/door.h"

namespace doorkit {

int MinutesLeft(Door& door);
void SetMinutesLeft(Door& door, int minutes);
void ClockPause(Door& door);
void ClockResume(Door& door);

}  // namespace doorkit
