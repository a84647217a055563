#pragma once
// The watchdogs' look at the call between two steps of a wait.
#include "doorkit/door.h"

namespace doorkit {

// Checks the carrier and acts on the sysop's Alt keys.
void WatchdogPoll(Door& door);

}  // namespace doorkit
