#pragma once
// Key input from the caller and the console keyboard, merged into one
// stream of key texts: one byte for an ordinary key, byte 0 and the scan
// code for an extended local key.
#include <cstdint>
#include <string>
#include <string_view>

#include "doorkit/call/line_io.h"
#include "doorkit/door.h"

namespace doorkit {

inline const std::string KeyUp{"\0H", 2};
inline const std::string KeyDown{"\0P", 2};
inline const std::string KeyRight{"\0M", 2};
inline const std::string KeyLeft{"\0K", 2};
inline const std::string KeyHome{"\0G", 2};
inline const std::string KeyEnd{"\0O", 2};
inline const std::string KeyDelete{"\0S", 2};

// Many callers' terminals send DEL for their Backspace key; editors take
// both, while DoorGetKey hands a door the byte as it came.
inline bool IsBackspaceKey(std::string_view key) { return key == "\b" || key == "\x7F"; }

std::string DoorPollKey(Door& door);
std::string DoorGetKey(Door& door);
std::string DoorReadKey(Door& door);
int InputWaiting(Door& door);
int InputWithin(Door& door, int ticks);

}  // namespace doorkit
