#pragma once
// A door's command line on Linux, the same for every door built on the
// kit: perhaps a path first (a door's configuration file), local mode as a
// word of its own ("/L" or "-L" in any case), then nothing but known
// switches: the kit's for the caller's stream, the drop file and the node,
// and the door's own. Any other word is a start-up error that names it
// (unless the door keeps words of its own); --help and --version answer on
// standard output.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/call/caller_stream.h"

namespace doorkit {

// A switch of the door's own, "--Name" or "--Name=VALUE"; one named as a
// kit switch only gives that switch the door's own line of --help.
struct DoorOption {
  std::string_view Name;       // "log"
  std::string_view ValueName;  // "PATH"; empty for a switch without a value
  std::string_view Help;       // one line for --help
};

// What a door tells the parser of itself.
struct DoorProgram {
  std::string_view Name;      // "scrawlx": in --help, --version and messages
  std::string_view Version;   // "2.0"
  std::string_view PathName = {};  // "CONFIG" when the first word is a path; empty: none
  std::string_view PathHelp = {};  // one line for --help
  std::span<const DoorOption> Options = {};
  // Words that are no switch go to DoorCommandLine::Words; otherwise each
  // is an error.
  bool KeepsWords = false;
};

// One of the door's own switches as given.
struct GivenOption {
  std::string Name;   // as the door named it
  std::string Value;  // after the "="
  std::string Word;   // the whole word, for messages
};

// What a door's command line gives.
struct DoorCommandLine {
  bool HasPath = false;
  std::string Path;  // as given
  bool LocalMode = false;
  bool Help = false;
  bool Version = false;
  DoorSwitches Switches;
  std::string DropFile;  // --dropfile=PATH: the caller's drop file; empty when not given
  int Node = -1;         // --node=N; -1 when not given
  std::vector<GivenOption> Options;
  std::vector<std::string> Words;  // words of the door's own, where it keeps them
  // The start-up message for the first thing wrong: no path where the door
  // takes one, an unknown word, a switch whose value cannot be read.
  std::string Error;
  bool NoPath = false;  // the error is the missing path

  // The last value given for the door's switch `name`, or nullptr.
  const GivenOption* Option(std::string_view name) const;
};

// Words split at blanks, for a command line held as one text.
std::vector<std::string> SplitWords(std::string_view text);

// Reads the words. Call it first of all: with --stdio it also notes whether
// standard input and output are open, before the door opens descriptors of
// its own that could take their numbers.
DoorCommandLine ParseDoorCommandLine(std::span<const std::string> words, const DoorProgram& program);

// The start-up message for a switch whose value the door cannot use.
std::string SwitchNotValid(std::string_view word, const DoorProgram& program);

}  // namespace doorkit
