#pragma once
// The caller's screen size: found once at the start of the call, from the
// first source that knows it, and kept up to date when the caller's
// terminal reports a change. Sources, first first: --size; the stream
// (a telnet client's NAWS, a terminal's window size); the board's drop
// file; the terminal's cursor report from its far corner (asked with the
// encoding question, see SettleCallerTerminal); else 80 x 24. A new size
// runs the door's repaint hook.
#include "doorkit/door.h"
#include "platform/screen_size.h"

namespace doorkit {

// The caller's screen as the call knows it: CallerColumns x CallerRows of
// the kit's copy of the settings.
platform::ScreenSize DoorCallerSize(const Door& door);

}  // namespace doorkit
