#pragma once
// Start-up, the first steps of the door's main line: one step a function,
// so that tests can run any prefix of it over a fake platform.
#include "app/app.h"
#include "app/command_line.h"

namespace scrawlx {

inline constexpr std::string_view DoorTitle = "Scrawlbox Lite v2L";

// Takes the command line into Setup; ends with a start-up screen when it
// names no configuration file, or holds a word that is no switch of the
// door's or one whose value cannot be read.
void TakeCommandLine(App& app, const CommandLine& line);
// The values of a local run, before the configuration is read.
void SetLocalValues(CallSetup& setup);

// Start-up: the title, the command line, the configuration file, the drop
// file and the call settings. A failure shows its screen and ends.
void RunStartup(App& app, const CommandLine& line);

}  // namespace scrawlx
