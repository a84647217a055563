#pragma once
// The door's timers inside the kit, beside timers.h: how the kit runs
// them. Not installed.
#include "doorkit/door.h"

namespace doorkit {

// Runs the timers that are due; the kit calls it on every status tick.
void DoorRunTimers(Door& door);

}  // namespace doorkit
