/*
 * Turns the kit's reading of the command line into the door's own CommandLine record. Text is
 * split into words, the words are parsed by the kit against Program, and CommandLineFrom copies
 * the result; main enters at that last step with a line already parsed. CheckEcho comes last
 * because it needs the copied values and the kit's own error. Nothing ends the program here: the
 * problem is left in Error for start-up to show.
 */
#include "app/command_line.h"

#include "doorkit/prompts/text_utils.h"

#ifndef SCRAWLX_VERSION
// Used when the build does not define a version.
#define SCRAWLX_VERSION "dev"
#endif

namespace scrawlx {
namespace {

// The door's own lines of --help, two of them for kit switches that it
// reads its own way; the kit adds its other switches' lines.
constexpr doorkit::DoorOption Options[] = {
    {"dropfile", "PATH", "the node's drop file, not the config's line 1"},
    {"node", "N", "the node number for the log (else the drop file's)"},
    {"log", "PATH", "append a line per call to PATH (nodes may share)"},
    {"echo", "BASE", "share the wall through the JAM echo area BASE"},
    {"address", "Z:N/F[.P]", "this board's network address (with --echo)"},
    {"board", "NAME", "the board's name for the origin line"},
};

constexpr doorkit::DoorProgram Program{"scrawlx", SCRAWLX_VERSION, "CONFIG",
                                       "the configuration file (drop file, note, sysop)", Options};

// The leading "!" closes the message that this is added to.
std::string SeeHelp() { return "!  See " + std::string(Program.Name) + " --help"; }

// An echo area needs this board's address, and an address must be one.
void CheckEcho(CommandLine& line) {
  // An error found by the kit stands; the echo checks never replace it.
  if (!line.Error.empty()) return;
  // An address is checked even without --echo. An echo base without an address is an error, and
  // with neither given there is nothing to check.
  if (!line.EchoAddress.empty()) {
    line.Address = doorkit::ParseFtnAddress(line.EchoAddress);
    if (!line.Address)
      line.Error = "--address=" + line.EchoAddress + " Not a Network Address (ZONE:NET/NODE[.POINT])" + SeeHelp();
  } else if (!line.EchoBase.empty()) {
    line.Error = "--echo=" + line.EchoBase + " Needs --address=ZONE:NET/NODE[.POINT]" + SeeHelp();
  }
}

}  // namespace

const doorkit::DoorProgram& DoorProgram() { return Program; }

CommandLine ParseCommandLine(std::span<const std::string> words) {
  return CommandLineFrom(doorkit::ParseDoorCommandLine(words, Program), words);
}

CommandLine CommandLineFrom(const doorkit::DoorCommandLine& parsed, std::span<const std::string> words) {
  CommandLine line;
  // Only Text is upper-cased: "wall.cfg" and "/l" give "WALL.CFG /L", while ConfigPath keeps the
  // letters as given.
  for (const std::string& w : words) {
    if (!line.Text.empty()) line.Text += ' ';
    line.Text += doorkit::UpperText(w);
  }
  line.Help = parsed.Help;
  line.Version = parsed.Version;
  line.HasConfigPath = parsed.HasPath;
  line.ConfigPath = parsed.Path;
  line.LocalMode = parsed.LocalMode;
  line.Switches = parsed.Switches;
  line.Error = parsed.Error;
  line.DropFile = parsed.DropFile;
  line.Node = parsed.Node;
  // A null result means the option was not given, and the field then stays empty, as for the three
  // below.
  if (const doorkit::GivenOption* o = parsed.Option("log")) line.LogPath = o->Value;
  if (const doorkit::GivenOption* o = parsed.Option("echo")) line.EchoBase = o->Value;
  if (const doorkit::GivenOption* o = parsed.Option("address")) line.EchoAddress = o->Value;
  if (const doorkit::GivenOption* o = parsed.Option("board")) line.BoardName = o->Value;
  CheckEcho(line);
  return line;
}

CommandLine ParseCommandLine(std::string_view tail) {
  // The span only views these words, so they are held here until the parse is done.
  std::vector<std::string> words = doorkit::SplitWords(tail);
  return ParseCommandLine(std::span<const std::string>(words));
}

}  // namespace scrawlx
