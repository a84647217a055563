#pragma once
// The command tail: the configuration path first, then perhaps the local
// switch ("-L" or "/L") and the kit's switches for the caller's stream.
#include <string>
#include <string_view>

#include "doorkit/call/caller_stream.h"

namespace scrawlx {

struct CommandLine {
  std::string Text;        // trimmed and upper-cased
  bool HasConfigPath = false;
  std::string ConfigPath;  // upper-cased, up to the first blank
  bool LocalMode = false;
  doorkit::DoorSwitches Switches;  // read from the original letter case
};

// "/L" is part of many Linux paths, so it counts only after the
// configuration path; neither switch counts inside a switch's value.
CommandLine ParseCommandLine(std::string_view tail);

}  // namespace scrawlx
