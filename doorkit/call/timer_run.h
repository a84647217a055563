#pragma once
// The door's timers as the kit runs them.
#include "doorkit/door.h"

namespace doorkit {

// Runs the timers that are due; the kit calls it on every status tick.
void DoorRunTimers(Door& door);

}  // namespace doorkit
