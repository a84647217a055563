#pragma once
// The watchdogs inside the kit, beside watchdogs.h: their look at the call
// between two steps of a wait. Not installed.
#include "doorkit/door.h"

namespace doorkit {

// Checks the carrier and acts on the sysop's Alt keys.
void WatchdogPoll(Door& door);

}  // namespace doorkit
