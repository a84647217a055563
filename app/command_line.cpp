#include "app/command_line.h"

#include <charconv>
#include <climits>

#include "doorkit/prompts/text_utils.h"

#ifndef SCRAWLX_VERSION
#define SCRAWLX_VERSION "dev"
#endif

namespace scrawlx {
namespace {

// The door's own lines of --help; the kit adds its switches' lines.
constexpr doorkit::DoorOption Options[] = {
    {"dropfile", "PATH", "the node's drop file, not the config's line 1"},
    {"node", "N", "the node number for the log (else the drop file's)"},
    {"log", "PATH", "append a line per call to PATH (nodes may share)"},
};

constexpr doorkit::DoorProgram Program{"scrawlx", SCRAWLX_VERSION, "CONFIG",
                                       "the configuration file (drop file, note, sysop)", Options};

// A node number: digits only, 0 to INT_MAX.
int NodeNumber(std::string_view text) {
  int value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0) return -1;
  return value;
}

}  // namespace

const doorkit::DoorProgram& DoorProgram() { return Program; }

CommandLine ParseCommandLine(std::span<const std::string> words) {
  doorkit::DoorCommandLine parsed = doorkit::ParseDoorCommandLine(words, Program);
  CommandLine line;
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
  if (const doorkit::GivenOption* o = parsed.Option("dropfile")) line.DropFile = o->Value;
  if (const doorkit::GivenOption* o = parsed.Option("log")) line.LogPath = o->Value;
  if (const doorkit::GivenOption* o = parsed.Option("node")) {
    line.Node = NodeNumber(o->Value);
    if (line.Node < 0 && line.Error.empty()) line.Error = doorkit::SwitchNotValid(o->Word, Program);
  }
  return line;
}

CommandLine ParseCommandLine(std::string_view tail) {
  std::vector<std::string> words = doorkit::SplitWords(tail);
  return ParseCommandLine(std::span<const std::string>(words));
}

}  // namespace scrawlx
