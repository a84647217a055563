#pragma once
// The caller's screen size inside the kit, beside caller_size.h: how the
// start of the call settles it and the watchdogs follow it. Not installed.
#include "doorkit/door.h"
#include "platform/screen_size.h"

namespace doorkit {

// The usual screen, where nothing says otherwise.
inline constexpr platform::ScreenSize UsualScreen{80, 24};

// Whether a size can be a screen's: 10 to 998 each way. A terminal that
// cannot move its cursor answers 1 x 1 from the far corner, one that takes
// the corner as given answers 999.
bool PlausibleScreen(platform::ScreenSize size);

// The size found without asking the terminal: --size, else the stream's
// report, else the drop file's (a missing side the usual one); 0 x 0 when
// none says.
platform::ScreenSize KnownCallerSize(Door& door);
// Whether the drop file (the settings DoorOpen got) gives a size.
bool BoardGivesSize(const Door& door);

// Settles the size at the start of the call: what is known, else the
// corner's report when it is plausible, else the usual screen.
void SettleCallerSize(Door& door, platform::ScreenSize cornerReport);

// Polled by the watchdogs: a new size the stream reports is taken, and the
// door's repaint hook runs for it (once at a time: a change during the
// repaint is taken, not repainted again; during the sysop's chat or shell
// it is taken, and their end repaints).
void WatchCallerSize(Door& door);

}  // namespace doorkit
