#pragma once
// The start-up error screens: one message right-aligned on row 2 over a
// two-colour rule on row 3, shown on the local screen only, then the end.
#include <string_view>

#include "app/app.h"

namespace scrawlx {

// The documentation the configuration error points to: the man page.
inline constexpr std::string_view DocumentationName = "scrawlx(1)";

// The rule on row 3: 80 characters in light red and red on black.
void LocalRuleLine(App& app);

// Shows `message` and ends the program with status 1.
[[noreturn]] void StartupError(App& app, std::string_view message);
// The configuration-error screen for `problem`, which leaves the colour
// bright white.
[[noreturn]] void ConfigurationError(App& app, std::string_view problem);
// The drop-file screen: `message`, then which drop files the door reads;
// `listNames` puts that list in the standard-error line too.
[[noreturn]] void DropFileError(App& app, std::string_view message, bool listNames = false);

}  // namespace scrawlx
