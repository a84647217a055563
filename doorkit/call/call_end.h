#pragma once
// How a call ends: the one way out, DoorClose, and the endings that lead
// to it (the carrier lost, the time limit, a fatal error), with the
// hang-up and time warning on the way.
#include <cstdint>
#include <string_view>

#include "doorkit/door.h"

namespace doorkit {

// Ends the call and the program, the caller handed back to the board; never returns.
[[noreturn]] void DoorClose(Door& door);
// Begins the call's ending for `reason` unless one is already under way;
// whatever closes the call next reports that reason.
void DoorBeginEnding(Door& door, DoorEnd reason);
// Shows the error prefix and text on the local screen and closes the call; never returns.
[[noreturn]] void DoorFatal(Door& door, std::string_view text);

}  // namespace doorkit
