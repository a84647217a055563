#pragma once
// Key input inside the kit, beside key_input.h: what the kit's fields and
// the sysop's chat read keys with. Not installed.
#include <string>
#include <string_view>

#include "doorkit/door.h"

namespace doorkit {

// Many callers' terminals send DEL for their Backspace key; editors take
// both, while DoorGetKey hands a door the byte as it came.
inline bool IsBackspaceKey(std::string_view key) { return key == "\b" || key == "\x7F"; }

// DoorReadKey, but Escape pressed alone is returned as itself ("\x1B").
std::string DoorReadKeyOrEscape(Door& door);

}  // namespace doorkit
