#pragma once
// The door's own status bar on row 25 of the local screen, below the
// kit's window: the caller's name, the title, a clock, the speed and the
// terminal kind. Written on the local screen only; the caller never sees it.
#include <string>

#include "app/app.h"

namespace scrawlx {

// Draws the whole bar, then leaves the local colour bright white on black.
void LocalStatusBar(App& app);

// The five-second refresh: the time of day and the title rewritten.
void StatusClockTick(App& app);

// Column at which a text of `length` characters is centred on the 80
// columns: (80 - length) / 2, halves to the even number.
int CentreColumn(int length);

}  // namespace scrawlx
