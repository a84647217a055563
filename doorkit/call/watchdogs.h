#pragma once
// The watchdogs that hand a caller back to the board: carrier loss,
// inactivity, the time limit, and the sysop's Alt keys.
#include <cstdint>

#include "doorkit/call/call_end.h"
#include "doorkit/door.h"

namespace doorkit {

// Waits until a key waits, the watchdogs running; may end the call instead.
void DoorWaitInput(Door& door);
// Starts the inactivity count again from now.
void ResetInactivity(Door& door);
// Sets the inactivity limit; 0 turns it off.
void SetInactivityLimit(Door& door, int minutes);

}  // namespace doorkit
