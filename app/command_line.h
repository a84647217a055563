#pragma once
// The door's command line: the configuration path first, local mode as a
// word of its own ("/L" or "-L"), then the kit's switches for the caller's
// stream, the drop file and the node, and the door's own (--log).
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/call/switches.h"
#include "doorkit/echo/ftn_address.h"

namespace scrawlx {

struct CommandLine {
  std::string Text;  // the words joined by blanks, upper-cased
  bool Help = false;
  bool Version = false;
  bool HasConfigPath = false;
  std::string ConfigPath;  // as given
  bool LocalMode = false;
  doorkit::DoorSwitches Switches;
  std::string DropFile;  // --dropfile=PATH: the drop file in place of the configuration's line 1
  int Node = -1;         // --node=N; -1 when not given
  std::string LogPath;   // --log=PATH
  std::string EchoBase;     // --echo=BASE: the echo area's path without its extension
  std::string EchoAddress;  // --address=Z:N/F[.P], as given
  std::string BoardName;    // --board=NAME
  std::optional<doorkit::FtnAddress> Address;  // EchoAddress read
  std::string Error;     // the start-up message for the first thing wrong; empty when none
};

// The door's name, version and own switches: with the kit's switches, the
// text of --help.
const doorkit::DoorProgram& DoorProgram();

CommandLine ParseCommandLine(std::span<const std::string> words);
// The door's fields of a line the kit has read from `words`.
CommandLine CommandLineFrom(const doorkit::DoorCommandLine& parsed, std::span<const std::string> words);
// The same for words held as one text, split at blanks.
CommandLine ParseCommandLine(std::string_view tail);

}  // namespace scrawlx
