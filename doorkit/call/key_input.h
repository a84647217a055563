#pragma once
// Key input from the caller and the console keyboard, merged into one
// stream of key texts: one byte for an ordinary key, byte 0 and the scan
// code for an extended local key.
#include <cstdint>
#include <string>

#include "doorkit/call/line_io.h"
#include "doorkit/door.h"

namespace doorkit {

// The key texts of the cursor and editing keys, from either keyboard.
inline const std::string KeyUp{"\0H", 2};
inline const std::string KeyDown{"\0P", 2};
inline const std::string KeyRight{"\0M", 2};
inline const std::string KeyLeft{"\0K", 2};
inline const std::string KeyHome{"\0G", 2};
inline const std::string KeyEnd{"\0O", 2};
inline const std::string KeyDelete{"\0S", 2};

// Returns the key waiting from the console or the caller, or the empty text; does not wait.
std::string DoorPollKey(Door& door);
// Waits for a key (the watchdogs running) and returns it.
std::string DoorGetKey(Door& door);
// Returns the next key with the caller's ANSI cursor keys as key texts; may be
// empty. A caller's escape sequence is read whole: one the table does not
// name (ESC [ 3 ~, ESC O P...) gives the empty text and leaves no byte behind.
std::string DoorReadKey(Door& door);
// Runs the watchdogs' poll; returns 1 when a key waits, else 0.
int InputWaiting(Door& door);
// Waits up to `ticks` ticks for a key; returns 1 when one waits, else 0.
int InputWithin(Door& door, int ticks);

}  // namespace doorkit
