#pragma once
// The sysop's chat with the caller and shell during a call, which the
// watchdogs open on the sysop's keys. Not installed.
#include "doorkit/door.h"

namespace doorkit {

// Runs the sysop's chat with the caller until the sysop presses Escape.
void SysopChat(Door& door);
// Runs a shell for the sysop, the caller told to wait, then repaints the door's screen.
void SysopShell(Door& door);

}  // namespace doorkit
