/*
 * Turns the words of a command line into a DoorCommandLine and writes the help and version texts.
 * ParseDoorCommandLine trims the words, takes the path if the program has one, and gives each
 * remaining word to TakeWord, which tries local mode, help and version, the kit's switches and
 * then the program's own options. Bad input does not stop the parse: it leaves a message in Error
 * for the caller to look at. One table of kit switches feeds both the parser and the help text, so
 * names cannot differ between them.
 */
#include "doorkit/call/switches.h"

#include <charconv>
#include <algorithm>
#include <climits>
#include <cstdio>

#include "doorkit/call/message_text.h"
#include "doorkit/call/switches_internal.h"
#include "platform/stream_stdio.h"

namespace doorkit {
namespace {

enum class Name { None, Socket, Stdio, Connect, Telnet, Device, Console, Encoding, Size, DropFile, Node };

// Folds the letters A to Z only, whatever the locale; other bytes must match exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The kit's switches, in the order --help lists them.
struct KitSwitch {
  std::string_view Text;
  Name Kind;
  std::string_view ValueName;
  std::string_view Help;
};

// A new row also needs a case in Apply, or its switch is recognised and then refused as not valid.
constexpr KitSwitch KitSwitches[] = {
    {"socket", Name::Socket, "N", "the caller is the connected socket on descriptor N"},
    {"stdio", Name::Stdio, "", "the caller is standard input and output"},
    {"connect", Name::Connect, "HOST:PORT", "the caller is a TCP connection the door opens"},
    {"device", Name::Device, "PATH", "the caller is on the serial device PATH"},
    {"telnet", Name::Telnet, "", "the caller's stream speaks telnet"},
    {"console", Name::Console, "", "also show the call here, with the sysop's keys"},
    {"encoding", Name::Encoding, "auto|utf8|cp437", "the caller's character set (auto: ask)"},
    {"size", Name::Size, "COLSxROWS", "the caller's screen, 10 to 998 each (else found)"},
    {"dropfile", Name::DropFile, "PATH", "the caller's DOOR.SYS, DORINFOx.DEF or DOOR32.SYS"},
    {"node", Name::Node, "N", "the board's node number (else the drop file's)"},
};

// A word "--name" or "--name=value" split at its first "=".
struct SwitchWord {
  std::string_view Name;
  bool HasValue = false;
  std::string_view Value;
};

// The word must begin with "--", which TakeWord has checked. In "--size=80x25" the "=" is at 6, so
// the name is the 4 characters from 2 and the value is "80x25". A later "=" stays in the value,
// and "--size=" has a value that is empty.
SwitchWord Split(std::string_view word) {
  SwitchWord s;
  size_t eq = word.find('=');
  s.Name = word.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2);
  if (eq != std::string_view::npos) {
    s.HasValue = true;
    s.Value = word.substr(eq + 1);
  }
  return s;
}

// The result None sends TakeWord on to the program's own options.
Name Classify(std::string_view name) {
  for (const KitSwitch& k : KitSwitches)
    if (SameIgnoringCase(name, k.Text)) return k.Kind;
  return Name::None;
}

// A whole decimal number in lo..hi, or -1.
int Number(std::string_view text, int lo, int hi) {
  int value = 0;
  // The number must use up the whole text, so "80x" and "+5" fail, as does a value too big for an
  // int. The -1 cannot be mistaken for a result, since no caller passes a `lo` below 0.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi)
    return -1;
  return value;
}

// HOST:PORT, the host perhaps in brackets ("[::1]:23").
bool ReadConnect(std::string_view value, DoorSwitches& out) {
  // The last colon parts host and port, since an IPv6 host has colons of its own: "[::1]:23" gives
  // "[::1]" and 23, and the brackets come off below. `out` is written only once both halves are
  // good.
  size_t colon = value.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view host = value.substr(0, colon);
  int port = Number(value.substr(colon + 1), 1, 65535);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty() || port < 0) return false;
  out.ConnectHost = std::string(host);
  out.ConnectPort = port;
  out.Connect = true;
  return true;
}

bool ReadEncoding(std::string_view value, DoorSwitches& out) {
  static constexpr std::pair<std::string_view, CallerEncoding> Names[] = {
      {"auto", CallerEncoding::Auto}, {"utf8", CallerEncoding::Utf8},
      {"utf-8", CallerEncoding::Utf8}, {"cp437", CallerEncoding::Cp437}};
  for (auto [text, encoding] : Names) {
    if (SameIgnoringCase(value, text)) {
      out.Encoding = encoding;
      return true;
    }
  }
  return false;
}

// COLSxROWS, each 10 to 998.
bool ReadSize(std::string_view value, DoorSwitches& out) {
  // "80x25" gives 80 columns and 25 rows. "80x25x1" fails, because "25x1" is not a whole number.
  size_t x = value.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  int cols = Number(value.substr(0, x), 10, 998), rows = Number(value.substr(x + 1), 10, 998);
  if (cols < 0 || rows < 0) return false;
  out.Size = {cols, rows};
  return true;
}

// Takes a kit switch into `line`; false when its value cannot be read.
bool Apply(Name kind, const SwitchWord& s, DoorCommandLine& line) {
  DoorSwitches& out = line.Switches;
  switch (kind) {
    case Name::Socket: {
      // Descriptor 0 is allowed, so -1 stands for both a missing and an unreadable value.
      int fd = s.HasValue ? Number(s.Value, 0, INT_MAX) : -1;
      if (fd < 0) return false;
      out.Socket = fd;
      return true;
    }
    case Name::Connect:
      return s.HasValue && ReadConnect(s.Value, out);
    case Name::Device:
      if (!s.HasValue || s.Value.empty()) return false;
      out.Device = std::string(s.Value);
      return true;
    case Name::Stdio:
      out.Stdio = true;
      // This switch takes no value, so "--stdio=1" is refused; telnet and console work the same
      // way.
      return !s.HasValue;
    case Name::Telnet:
      out.Telnet = true;
      return !s.HasValue;
    case Name::Console:
      out.Console = true;
      return !s.HasValue;
    case Name::Encoding:
      return s.HasValue && ReadEncoding(s.Value, out);
    case Name::Size:
      return s.HasValue && ReadSize(s.Value, out);
    case Name::DropFile:
      if (!s.HasValue || s.Value.empty()) return false;
      line.DropFile = std::string(s.Value);
      return true;
    case Name::Node:
      line.Node = s.HasValue ? Number(s.Value, 0, INT_MAX) : -1;
      return line.Node >= 0;
    case Name::None:
      break;
  }
  return false;
}

bool IsLocalWord(std::string_view word) {
  // Exactly two characters, so a path such as "/lib" is not taken for local mode.
  return word.size() == 2 && (word[0] == '/' || word[0] == '-') && (word[1] == 'L' || word[1] == 'l');
}

std::string SeeHelp(const DoorProgram& program) { return "  See " + std::string(program.Name) + " --help"; }

void Fail(DoorCommandLine& line, std::string message) {
  // The first message stays, so the user is told of the earliest bad word.
  if (line.Error.empty()) line.Error = std::move(message);
}

// A word after the path: local mode, --help, --version, or a switch.
void TakeWord(DoorCommandLine& line, const std::string& word, const DoorProgram& program) {
  // This test must come before the one for "--", which would turn "-L" and "/L" away.
  if (IsLocalWord(word)) {
    line.LocalMode = true;
    return;
  }
  // A bare "--" is refused here as well, so Split gets at least one character after the dashes.
  // Plain words are kept only for a program that asks for them.
  if (word.size() < 3 || !word.starts_with("--")) {
    if (program.KeepsWords && !word.starts_with("-"))
      line.Words.push_back(word);
    else
      Fail(line, word + " Not a Switch!" + SeeHelp(program));
    return;
  }
  SwitchWord s = Split(word);
  // The whole word is compared, so "--help=x" is not a call for help and goes on to the tests
  // below.
  if (SameIgnoringCase(word, "--help")) {
    line.Help = true;
    return;
  }
  if (SameIgnoringCase(word, "--version")) {
    line.Version = true;
    return;
  }
  // The kit's switches come first: a program's option of the same name never gets into Options,
  // and only its help line is used.
  if (Name kind = Classify(s.Name); kind != Name::None) {
    if (!Apply(kind, s, line)) Fail(line, SwitchNotValid(word, program));
    return;
  }
  for (const DoorOption& option : program.Options) {
    if (!SameIgnoringCase(s.Name, option.Name)) continue;
    bool wantsValue = !option.ValueName.empty();
    // An option with a ValueName needs a value that is not empty; one without refuses even a lone
    // "=". The name is stored in the program's spelling, not the user's, so that Option can find
    // it by an exact compare.
    if (s.HasValue != wantsValue || (wantsValue && s.Value.empty()))
      Fail(line, SwitchNotValid(word, program));
    else
      line.Options.push_back({std::string(option.Name), std::string(s.Value), word});
    return;
  }
  Fail(line, word + " Not a Switch!" + SeeHelp(program));
}

std::string SwitchColumn(std::string_view name, std::string_view valueName) {
  std::string text = "--" + std::string(name);
  if (!valueName.empty()) text += "=" + std::string(valueName);
  return text;
}

struct HelpRow {
  std::string Left;
  std::string_view Help;
};

// Two columns, the second where the longest first one leaves room.
std::string HelpTable(const std::vector<HelpRow>& rows) {
  size_t width = 0;
  for (const HelpRow& r : rows) width = std::max(width, r.Left.size());
  std::string out;
  // The longest left column gets two blanks after it. If that is 12 wide, a column of 6 gets 12 +
  // 2 - 6 = 8.
  for (const HelpRow& r : rows) out += "  " + r.Left + std::string(width + 2 - r.Left.size(), ' ') + std::string(r.Help) + "\n";
  return out;
}

}  // namespace

const GivenOption* DoorCommandLine::Option(std::string_view name) const {
  // The search runs to the end, so the last of several equal options wins; null means it was not
  // given. The pointer goes into Options and holds only while that list is unchanged.
  const GivenOption* found = nullptr;
  for (const GivenOption& o : Options)
    if (o.Name == name) found = &o;
  return found;
}

std::vector<std::string> CommandWords(int argc, const char* const* argv) {
  std::vector<std::string> words;
  // Starts at 1 because the first argument is the program's own name.
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  return words;
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    // Blanks at the end of the text leave `start` at the end with no word, which is not added.
    // Quotes have no meaning here.
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

DoorCommandLine ParseDoorCommandLine(std::span<const std::string> given, const DoorProgram& program) {
  DoorCommandLine line;
  // A board may hand over blank words, or blanks around one; they say nothing.
  std::vector<std::string> words;
  // The trimmed word is a view into `w`, so it is copied into a list of its own.
  for (const std::string& w : given)
    if (std::string_view word = Trim(w); !word.empty()) words.emplace_back(word);
  size_t first = 0;
  if (!program.PathName.empty()) {
    // The path comes first; a line that starts with a switch has none.
    if (!words.empty() && !words[0].starts_with("-") && !IsLocalWord(words[0])) {
      line.HasPath = true;
      line.Path = words[0];
      first = 1;
    }
  }
  // A path already taken is stepped over, or TakeWord would treat it as a stray word.
  for (size_t i = first; i < words.size(); ++i) TakeWord(line, words[i], program);
  if (!program.PathName.empty() && !line.HasPath) {
    line.NoPath = true;
    // A word that is no switch, after one, is most likely the path put late.
    auto late = std::find_if(words.begin(), words.end(),
                             [](const std::string& w) { return !w.starts_with("-") && !IsLocalWord(w); });
    // Both messages replace one that TakeWord left, since a late path may have been reported there
    // as no switch. For "/L my.cfg" the example shows "my.cfg /L" after the program's name;
    // words[0] is sure to be a switch here, or it would have been taken as the path.
    if (late != words.end())
      line.Error = " " + *late + " Must Come First, Before the Switches!  Example: " + std::string(program.Name) +
                   " " + *late + " " + words[0];
    else
      line.Error = " No Config File Specified!  Example: " + std::string(program.Name) + " " +
                   std::string(program.Name) + ".cfg (/L)";
  }
  // Checked before the door opens a descriptor of its own, which would take
  // the number of a closed standard stream and pass for the caller.
  if (line.Switches.Stdio) line.Switches.StdioClosed = !platform::StdioStream::Available();
  return line;
}

std::string SwitchNotValid(std::string_view word, const DoorProgram& program) {
  return std::string(word) + " Not Valid!" + SeeHelp(program);
}

std::string DoorUsage(const DoorProgram& program) {
  std::string out = "usage: " + std::string(program.Name);
  if (!program.PathName.empty()) out += " " + std::string(program.PathName);
  out += " [/L] [switches]\n";
  std::vector<HelpRow> rows;
  if (!program.PathName.empty()) rows.push_back({std::string(program.PathName), program.PathHelp});
  rows.push_back({"/L, -L", "a local run: the sysop is the caller, here"});
  // A door's option of a kit switch's name gives that switch's help line.
  for (const KitSwitch& k : KitSwitches) {
    // The name and value column still come from the kit's table; only the help text is replaced.
    std::string_view help = k.Help;
    for (const DoorOption& o : program.Options)
      if (SameIgnoringCase(o.Name, k.Text)) help = o.Help;
    rows.push_back({SwitchColumn(k.Text, k.ValueName), help});
  }
  // Options that share a kit switch's name were listed above and are left out here.
  for (const DoorOption& o : program.Options)
    if (Classify(o.Name) == Name::None) rows.push_back({SwitchColumn(o.Name, o.ValueName), o.Help});
  rows.push_back({"--help", "show this text and end"});
  rows.push_back({"--version", "show the name and version and end"});
  return out + HelpTable(rows);
}

std::string DoorVersionText(const DoorProgram& program) {
  return std::string(program.Name) + " " + std::string(program.Version) + "\n";
}

bool DoorAnswerHelp(bool help, bool version, const DoorProgram& program) {
  // Help wins when both are asked for. The result false means nothing was printed.
  if (!help && !version) return false;
  std::string text = help ? DoorUsage(program) : DoorVersionText(program);
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Flushed at once, so the text is out before anything the program does next.
  std::fflush(stdout);
  return true;
}

}  // namespace doorkit
