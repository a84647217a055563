#pragma once
// The start-up error screens: one message right-aligned on row 2 over a
// two-colour rule on row 3, shown on the local screen only, then the end.
#include <string_view>

#include "app/app.h"

namespace scrawlx {

// Base name of the door's documentation file.
inline constexpr std::string_view DocumentationName = "SCRAWLX";

// The rule on row 3: 80 characters in light red and red on black.
void LocalRuleLine(App& app);

// Shows `message` and ends the program with status 1.
[[noreturn]] void StartupError(App& app, std::string_view message);
// The configuration-error screen, which leaves the colour bright white.
[[noreturn]] void ConfigurationError(App& app);
// The drop-file screen: the path (at most 50 characters) not found, and
// which drop files the door reads.
[[noreturn]] void DropFileError(App& app);

}  // namespace scrawlx
