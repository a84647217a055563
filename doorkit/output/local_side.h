#pragma once
// The local side of the output path alone: the sysop's copy of the
// caller's screen, without a byte to the caller.
#include <string_view>

#include "doorkit/output/door_output.h"

namespace doorkit {

// Interprets text on the local screen and draws the console.
void LocalWrite(DoorOutput& door, std::string_view text);
// Draws what changed on the console (at most once per output or wait step).
void LocalPresent(DoorOutput& door);

}  // namespace doorkit
