#pragma once
// The door's screen drawn again for the caller and on the console after
// the sysop's chat or shell has written over it. The door sets a hook
// that draws its current screen; an input field waiting for keys then
// draws itself, its text and its cursor, where the hook left the cursor.
#include <functional>

#include "doorkit/door.h"

namespace doorkit {

// The door's hook; an empty one draws nothing.
void DoorSetRepaint(Door& door, std::function<void()> hook);

}  // namespace doorkit
