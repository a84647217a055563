#pragma once
// The door's timers: jobs run every so many seconds between two steps of
// whatever the door is doing.
#include <functional>

#include "doorkit/door.h"

namespace doorkit {

// Runs `job` every `seconds` from the kit's waits and sends, between two
// steps of whatever the door is doing.
void DoorAddTimer(Door& door, int seconds, std::function<void()> job);

}  // namespace doorkit
