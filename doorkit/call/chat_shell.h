#pragma once
// The sysop's chat with the caller and shell during a call.
#include "doorkit/door.h"

namespace doorkit {

void SysopChat(Door& door);
void SysopShell(Door& door);

}  // namespace doorkit
