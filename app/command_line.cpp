#include "app/command_line.h"

#include "app/text.h"
#include "doorkit/prompts/text_utils.h"

namespace scrawlx {
namespace {

bool StartsWithSwitch(std::string_view text) {
  if (text.starts_with("-L")) return true;
  return text.starts_with("/L") && (text.size() == 2 || text[2] == ' ');
}

}  // namespace

CommandLine ParseCommandLine(std::string_view tail) {
  CommandLine line;
  std::string_view original = Trim(tail);
  line.Text = doorkit::UpperText(original);
  if (line.Text.empty() || StartsWithSwitch(line.Text)) return line;

  size_t blank = line.Text.find(' ');
  line.HasConfigPath = true;
  line.ConfigPath = line.Text.substr(0, blank);
  if (blank == std::string::npos) {
    line.LocalMode = line.Text.find("-L") != std::string::npos;
    return line;
  }

  std::string_view rest = original.substr(blank + 1);
  line.Switches = doorkit::ParseDoorSwitches(rest);
  std::string searched = line.Text;
  for (const doorkit::TextSpan& span : doorkit::SwitchValueSpans(rest))
    searched.replace(blank + 1 + span.Offset, span.Length, span.Length, ' ');
  line.LocalMode = searched.find("-L") != std::string::npos ||
                   searched.find("/L", blank) != std::string::npos;
  return line;
}

}  // namespace scrawlx
