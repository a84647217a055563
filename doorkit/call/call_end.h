#pragma once
// How a call ends: the one way out, DoorClose, and the endings that lead
// to it (the carrier lost, the time limit, a fatal error), with the
// hang-up and time warning on the way.
#include <string_view>

#include "doorkit/door.h"

namespace doorkit {

// Ends the call and the program, the caller handed back to the board; never returns.
[[noreturn]] void DoorClose(Door& door);
// Shows the error prefix and text on the local screen and closes the call; never returns.
[[noreturn]] void DoorFatal(Door& door, std::string_view text);

}  // namespace doorkit
