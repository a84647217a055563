/*
 * Feeds words and whole lines to two parsers: scrawlx's own, which wants a configuration path as
 * its first word, and the kit's, which serves any door from a DoorProgram description. Both return
 * a plain result with the parsed values and an Error text that is empty on success, and the tests
 * compare these fields and messages directly. The usage and version texts are checked too, as they
 * are built from the same description. Tables carry most cases, and each failure is labelled with
 * the input that caused it.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorkit/call/switches.h"
#include "doorkit/call/switches_internal.h"

namespace {

// The words arrive already split, as a program gets its arguments, so one word may contain blanks,
// as in "/home/my doors/wall.cfg".
struct LineCase {
  std::vector<std::string> words;
  bool hasPath;
  const char* configPath;
  bool local;
  const char* error;  // the start of the message, "" for none
};

// The path first, local mode a word of its own, nothing inside a path or a
// value counting, and every later word a known switch.
TEST(CommandLine, PathLocalWordAndSwitches) {
  // A leading slash does not make the first word a switch: "/lib/wall.cfg" is a path, while "/L"
  // by itself is local mode. Blanks around a word are dropped and case does not matter for the
  // switch, so " /l " counts, but the path keeps its case. If the path is missing or late, that is
  // the error reported, yet LocalMode is still set when the word was seen. Of several bad switches
  // the first is named. An address needs its node part, so "21:1" is refused and "21:1/101.2" is
  // accepted.
  const LineCase cases[] = {
      {{}, false, "", false, " No Config File Specified!  Example: scrawlx scrawlx.cfg (/L)"},
      {{"    "}, false, "", false, " No Config File"},
      // A path after a switch is named as put late.
      {{"/L", "wall.cfg"}, false, "", true, " wall.cfg Must Come First, Before the Switches!  Example: scrawlx wall.cfg /L"},
      {{"-l", "wall.cfg"}, false, "", true, " wall.cfg Must Come First"},
      {{"--socket=3", "wall.cfg"}, false, "", false,
       " wall.cfg Must Come First, Before the Switches!  Example: scrawlx wall.cfg --socket=3"},
      {{"-Local"}, false, "", false, " No Config File"},
      {{"wall.cfg", "/L"}, true, "wall.cfg", true, ""},
      {{"  wall.cfg ", " /l "}, true, "wall.cfg", true, ""},
      {{"Wall.Cfg", "-l"}, true, "Wall.Cfg", true, ""},
      {{"wall.cfg", "-L", "--stdio", "/l"}, true, "wall.cfg", true, ""},
      // "-L", "/L" and "-l" inside names and values do not count.
      {{"/opt/bbs/door-links/wall.cfg"}, true, "/opt/bbs/door-links/wall.cfg", false, ""},
      {{"/bbs/one-liners/wall.cfg"}, true, "/bbs/one-liners/wall.cfg", false, ""},
      {{"/Local/wall.cfg"}, true, "/Local/wall.cfg", false, ""},
      {{"/lib/wall.cfg", "/L"}, true, "/lib/wall.cfg", true, ""},
      {{"/home/my doors/wall.cfg"}, true, "/home/my doors/wall.cfg", false, ""},
      {{"wall.cfg", "--log=/var/log/scrawlx.log"}, true, "wall.cfg", false, ""},
      {{"wall.cfg", "--dropfile=/bbs/node-l/DOOR.SYS"}, true, "wall.cfg", false, ""},
      {{"wall.cfg", "--device=/dev/x-l", "--connect=bbs-lan:23"}, true, "wall.cfg", false, ""},
      // Anything else is an error that names it.
      {{"wall.cfg", "--sockte=3"}, true, "wall.cfg", false, "--sockte=3 Not a Switch!  See scrawlx --help"},
      {{"wall.cfg", "--telent"}, true, "wall.cfg", false, "--telent Not a Switch!"},
      {{"wall.cfg", "extra"}, true, "wall.cfg", false, "extra Not a Switch!"},
      {{"wall.cfg", "/Lx"}, true, "wall.cfg", false, "/Lx Not a Switch!"},
      {{"wall.cfg", "-x"}, true, "wall.cfg", false, "-x Not a Switch!"},
      {{"wall.cfg", "--"}, true, "wall.cfg", false, "-- Not a Switch!"},
      {{"wall.cfg", "--socket=x"}, true, "wall.cfg", false, "--socket=x Not Valid!  See scrawlx --help"},
      {{"wall.cfg", "--stdio=yes"}, true, "wall.cfg", false, "--stdio=yes Not Valid!"},
      {{"wall.cfg", "--log"}, true, "wall.cfg", false, "--log Not Valid!"},
      {{"wall.cfg", "--dropfile="}, true, "wall.cfg", false, "--dropfile= Not Valid!"},
      {{"wall.cfg", "--node=two"}, true, "wall.cfg", false, "--node=two Not Valid!"},
      {{"wall.cfg", "--node=-1"}, true, "wall.cfg", false, "--node=-1 Not Valid!"},
      {{"wall.cfg", "--console=1", "--bad"}, true, "wall.cfg", false, "--console=1 Not Valid!"},  // the first
      // A shared wall needs the board's address, and an address must be one.
      {{"wall.cfg", "--echo=/bbs/wall", "--address=21:1/101.2", "--board=The Pit"}, true, "wall.cfg", false, ""},
      {{"wall.cfg", "--echo=/bbs/wall"}, true, "wall.cfg", false,
       "--echo=/bbs/wall Needs --address=ZONE:NET/NODE[.POINT]!  See scrawlx --help"},
      {{"wall.cfg", "--echo=w", "--address=21:1"}, true, "wall.cfg", false,
       "--address=21:1 Not a Network Address (ZONE:NET/NODE[.POINT])!"},
  };
  for (const LineCase& c : cases) {
    std::string shown;
    // Brackets around each word make blanks inside or around it visible in a failure message.
    for (const std::string& w : c.words) shown += "[" + w + "]";
    scrawlx::CommandLine line = scrawlx::ParseCommandLine(c.words);
    EXPECT_EQ(line.HasConfigPath, c.hasPath) << shown;
    EXPECT_EQ(line.ConfigPath, c.configPath) << shown;
    EXPECT_EQ(line.LocalMode, c.local) << shown;
    EXPECT_TRUE(line.Error.starts_with(c.error)) << shown << " gave " << line.Error;
    // An expected text of "" is a prefix of any message, so the check above passes even on an
    // unwanted error. This one demands that both are empty or neither is.
    EXPECT_EQ(line.Error.empty(), *c.error == '\0') << shown;
    EXPECT_FALSE(line.Help || line.Version) << shown;
  }
}

// Help is granted without a path, in any case, and beside unknown switches on either side of it,
// so a user who mistypes can still reach it.
TEST(CommandLine, HelpAndVersionNeedNoConfiguration) {
  const std::vector<std::string> asks[] = {
      {"--help"}, {"wall.cfg", "--help"}, {"--HELP", "--sockte=3"}, {"wall.cfg", "--bogus", "--help"}};
  for (const auto& words : asks) EXPECT_TRUE(scrawlx::ParseCommandLine(words).Help) << words.back();
  EXPECT_TRUE(scrawlx::ParseCommandLine(std::vector<std::string>{"--version"}).Version);
  // The overload for a whole line splits it into words itself.
  EXPECT_TRUE(scrawlx::ParseCommandLine("wall.cfg --version").Version);

  const doorkit::DoorProgram& program = scrawlx::DoorProgram();
  std::string usage = doorkit::DoorUsage(program);
  EXPECT_TRUE(usage.starts_with("usage: scrawlx CONFIG [/L] [switches]\n")) << usage;
  // Every switch on a line of its own.
  for (const char* name : {"/L, -L", "--socket=N", "--stdio", "--connect=HOST:PORT", "--device=PATH", "--telnet",
                           "--console", "--encoding=auto|utf8|cp437", "--size=COLSxROWS", "--dropfile=PATH", "--node=N", "--log=PATH", "--echo=BASE", "--address=Z:N/F[.P]",
                           "--board=NAME", "--help", "--version"})
    EXPECT_NE(usage.find("\n  " + std::string(name) + " "), std::string::npos) << name;
  // The door's own help for the kit's --dropfile, once.
  EXPECT_NE(usage.find("--dropfile=PATH             the node's drop file, not the config's line 1\n"), std::string::npos);
  // The first and the last occurrence being the same proves there is exactly one: the door's help
  // line replaces the kit's and is not added to it.
  EXPECT_EQ(usage.find("--dropfile"), usage.rfind("--dropfile"));
  // Walks from one line end to the next; end - start is the line's length without its newline, so
  // a line may fill 80 columns but not pass them.
  for (size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
  // The number is taken from the program's description, so a new version needs no change here.
  EXPECT_EQ(doorkit::DoorVersionText(program), "scrawlx " + std::string(program.Version) + "\n");
}

// Values keep the case they were typed in, while Text holds the whole line in capitals: DropFile
// stays "/bbs/Node2/door32.sys" where Text has "/BBS/NODE2/DOOR32.SYS".
TEST(CommandLine, SwitchValuesAndTheDoorsOwn) {
  scrawlx::CommandLine line = scrawlx::ParseCommandLine(
      "wall.cfg --socket=7 --stdio --connect=bbs.example:2323 --telnet --device=/dev/ttyUSB0 --console "
      "--dropfile=/bbs/Node2/door32.sys --node=2 --log=/var/log/wall.log");
  EXPECT_EQ(line.Error, "");
  // A reference into line, which must therefore stay alive and unchanged for the rest of the test.
  const doorkit::DoorSwitches& s = line.Switches;
  EXPECT_EQ(s.Socket, 7);
  EXPECT_TRUE(s.Stdio && s.Telnet && s.Console && s.Connect);
  EXPECT_EQ(s.ConnectHost, "bbs.example");
  EXPECT_EQ(s.ConnectPort, 2323);
  EXPECT_EQ(s.Device, "/dev/ttyUSB0");
  EXPECT_EQ(line.DropFile, "/bbs/Node2/door32.sys");
  EXPECT_EQ(line.Node, 2);
  EXPECT_EQ(line.LogPath, "/var/log/wall.log");
  EXPECT_EQ(line.Text, "WALL.CFG --SOCKET=7 --STDIO --CONNECT=BBS.EXAMPLE:2323 --TELNET --DEVICE=/DEV/TTYUSB0 "
                       "--CONSOLE --DROPFILE=/BBS/NODE2/DOOR32.SYS --NODE=2 --LOG=/VAR/LOG/WALL.LOG");

  // The line above gave no --encoding, so this is the default.
  EXPECT_EQ(s.Encoding, doorkit::CallerEncoding::Auto);
  // A repeated switch is no error and the last one wins, even when it goes back to auto. Names
  // match in any case, and "utf-8" is taken like "utf8".
  const std::pair<const char*, doorkit::CallerEncoding> encodings[] = {
      {"--encoding=UTF8", doorkit::CallerEncoding::Utf8},
      {"--encoding=utf-8", doorkit::CallerEncoding::Utf8},
      {"--encoding=utf8 --encoding=cp437", doorkit::CallerEncoding::Cp437},
      {"--encoding=cp437 --encoding=auto", doorkit::CallerEncoding::Auto}};
  for (auto [text, want] : encodings)
    EXPECT_EQ(scrawlx::ParseCommandLine(std::string("wall.cfg ") + text).Switches.Encoding, want) << text;

  EXPECT_EQ(scrawlx::ParseCommandLine("wall.cfg --size=132X50").Switches.Size, (platform::ScreenSize{132, 50}));
  // Without --size the size stays unknown rather than falling back to some fixed one.
  EXPECT_FALSE(s.Size.Known());

  // The brackets separate the colons of an IPv6 address from the one before the port, and they are
  // not part of the stored host.
  auto v6 = scrawlx::ParseCommandLine("wall.cfg /L --connect=[::1]:23");
  EXPECT_EQ(v6.Switches.ConnectHost, "::1");
  EXPECT_EQ(v6.Switches.ConnectPort, 23);
  // Covers missing, empty, malformed and out-of-range values. A port must lie above 0 and fit in
  // 16 bits, so 70000 fails; a size needs exactly two numbers, each within limits, so 9x24, 80x999
  // and 80x24x2 all fail.
  const char* bad[] = {"--socket=", "--socket=-1", "--connect=host", "--connect=:23", "--connect=h:0",
                       "--connect=h:70000", "--device=", "--socket", "--encoding", "--encoding=",
                       "--encoding=latin1", "--size", "--size=80", "--size=x24", "--size=9x24", "--size=80x999",
                       "--size=80x24x2", "--size=-80x24"};
  // A good switch stands before the bad one, so the message has to pick out the right word and
  // quote it as typed.
  for (const char* text : bad)
    EXPECT_EQ(scrawlx::ParseCommandLine(std::string("wall.cfg --telnet ") + text).Error,
              std::string(text) + " Not Valid!  See scrawlx --help");
}

TEST(DoorCommandLine, ADoorWithoutAPath) {
  // This description asks for no path of its own, so a missing one is no error, and a word that
  // scrawlx would take as its path is refused as an unknown switch.
  constexpr doorkit::DoorProgram program{"tiny", "1", "", "", {}};
  // Blanks at the ends and the double one between the words must yield no empty words: the result
  // is two.
  auto words = doorkit::SplitWords(" --socket=5  -L ");
  doorkit::DoorCommandLine line = doorkit::ParseDoorCommandLine(words, program);
  EXPECT_FALSE(line.HasPath);
  EXPECT_TRUE(line.LocalMode);
  EXPECT_EQ(line.Switches.Socket, 5);
  EXPECT_EQ(line.Error, "");
  std::vector<std::string> path{"wall.cfg"};
  EXPECT_EQ(doorkit::ParseDoorCommandLine(path, program).Error, "wall.cfg Not a Switch!  See tiny --help");
  EXPECT_EQ(doorkit::DoorUsage(program).substr(0, 26), "usage: tiny [/L] [switches");
}

// The kit's words for any door: the drop file, the node, local mode and
// the stream switches; words of the door's own only where it keeps them.
TEST(DoorCommandLine, KitWordsForEveryDoor) {
  constexpr doorkit::DoorProgram plain{"hello", "1.0"};
  // The last member, true here and left at its default in plain, makes the parser collect words
  // that are not switches in place of refusing them.
  constexpr doorkit::DoorProgram keeper{"games", "1.0", "", "", {}, true};
  // The program is held by reference, so both descriptions must be declared before the table and
  // outlive it. A node of -1 means that none was given. The rows show that --node takes digits
  // alone: "+3" is refused for its sign, and 99999999999 because it does not fit a 32-bit int.
  // Even a door that keeps its own words gets an error for an unknown one with a leading dash, and
  // "tetris" before it stays in Words.
  const struct {
    const char* text;
    const doorkit::DoorProgram& program;
    const char* dropFile;
    int node;
    bool local;
    std::vector<std::string> words;
    const char* error;
  } cases[] = {
      {"--dropfile=DOOR.SYS --socket=3 --telnet", plain, "DOOR.SYS", -1, false, {}, ""},
      {"--DropFile=/bbs/n1/door32.sys --NODE=12", plain, "/bbs/n1/door32.sys", 12, false, {}, ""},
      {"--node=1 --node=4 -L", plain, "", 4, true, {}, ""},
      {"--dropfile", plain, "", -1, false, {}, "--dropfile Not Valid!  See hello --help"},
      {"--node=", plain, "", -1, false, {}, "--node= Not Valid!"},
      {"--node=+3", plain, "", -1, false, {}, "--node=+3 Not Valid!"},
      {"--node=99999999999", plain, "", -1, false, {}, "--node=99999999999 Not Valid!"},
      {"--nodes=3", plain, "", -1, false, {}, "--nodes=3 Not a Switch!  See hello --help"},
      {"tetris --socket=3", plain, "", -1, false, {}, "tetris Not a Switch!"},
      {"tetris /L level2", keeper, "", -1, true, {"tetris", "level2"}, ""},
      {"tetris --fast", keeper, "", -1, false, {"tetris"}, "--fast Not a Switch!  See games --help"},
      {"tetris -x", keeper, "", -1, false, {"tetris"}, "-x Not a Switch!"},
  };
  for (const auto& c : cases) {
    auto words = doorkit::SplitWords(c.text);
    doorkit::DoorCommandLine line = doorkit::ParseDoorCommandLine(words, c.program);
    EXPECT_EQ(line.DropFile, c.dropFile) << c.text;
    EXPECT_EQ(line.Node, c.node) << c.text;
    EXPECT_EQ(line.LocalMode, c.local) << c.text;
    EXPECT_EQ(line.Words, c.words) << c.text;
    EXPECT_TRUE(line.Error.starts_with(c.error)) << c.text << " gave " << line.Error;
    EXPECT_EQ(line.Error.empty(), *c.error == '\0') << c.text;
  }
  // A door that supplies no help of its own must still list the kit's switches.
  std::string usage = doorkit::DoorUsage(plain);
  for (const char* name : {"--dropfile=PATH", "--node=N", "--telnet", "--encoding=auto|utf8|cp437"})
    EXPECT_NE(usage.find("\n  " + std::string(name) + " "), std::string::npos) << name;
}

}  // namespace
