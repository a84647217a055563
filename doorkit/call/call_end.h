#pragma once
// How a door ends its call: DoorClose, the one way out, and DoorFatal for
// an error it cannot go on after. The kit's own endings (the carrier lost,
// the time limit, inactivity, the sysop's keys) close the call the same way.
#include <string_view>

#include "doorkit/door.h"

namespace doorkit {

// Ends the call and the program, the caller handed back to the board; never returns.
[[noreturn]] void DoorClose(Door& door);
// Shows the error prefix and text on the local screen and closes the call; never returns.
[[noreturn]] void DoorFatal(Door& door, std::string_view text);

}  // namespace doorkit
