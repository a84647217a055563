#pragma once
// The watchdogs that hand a caller back to the board: carrier loss,
// inactivity, the time limit, and the sysop's Alt keys.
#include <cstdint>

#include "doorkit/call/call_end.h"
#include "doorkit/door.h"

namespace doorkit {

void DoorWaitInput(Door& door);
void ResetInactivity(Door& door);
void SetInactivityLimit(Door& door, int minutes);

}  // namespace doorkit
