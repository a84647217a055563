#pragma once
// Faults met during a call (the wall could not be read or stored): the
// caller is told on the screen, and the board's log learns why here.
#include <string_view>

#include "app/app.h"

namespace scrawlx {

// One line "scrawlx: <fault>" on standard error, unless standard error is
// the caller's stream or the terminal the console draws on.
void ReportFault(App& app, std::string_view fault);

}  // namespace scrawlx
