#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LineCase {
  const char* tail;
  bool hasPath;
  const char* configPath;
  bool local;
};

TEST(CommandLine, PathFirstAndWhereTheLocalSwitchCounts) {
  const LineCase cases[] = {
      {"", false, "", false},
      {"    ", false, "", false},
      {"/L wall.cfg", false, "", false},
      {"-l wall.cfg", false, "", false},
      {"/l", false, "", false},
      {"-Local", false, "", false},
      {"wall.cfg /L", true, "WALL.CFG", true},
      {"  wall.cfg   /l  ", true, "WALL.CFG", true},
      {"wall.cfg -l", true, "WALL.CFG", true},
      {"wall.cfg some/local-text", true, "WALL.CFG", true},  // a plain substring test after the path
      {"wall.cfg extra words", true, "WALL.CFG", false},
      {"/bbs/doors-l/wall.cfg", true, "/BBS/DOORS-L/WALL.CFG", true},  // "-L" in the path counts
      {"/var/lib/bbs/wall.cfg", true, "/VAR/LIB/BBS/WALL.CFG", false},  // "/L" in the path does not
      {"/lib/wall.cfg", true, "/LIB/WALL.CFG", false},
      {"/lib/wall.cfg /L", true, "/LIB/WALL.CFG", true},
      {"wall.cfg --connect=bbs-lan:23", true, "WALL.CFG", false},
      {"wall.cfg --device=/dev/lp0", true, "WALL.CFG", false},
      {"wall.cfg --DEVICE=/dev/x-l", true, "WALL.CFG", false},
      {"wall.cfg --device=/dev/lp0 -L", true, "WALL.CFG", true},
      {"wall.cfg --socket=5 /L --stdio", true, "WALL.CFG", true},
      {"wall.cfg --unknown=x-l", true, "WALL.CFG", true},  // not a switch of the kit: plain text
  };
  for (const LineCase& c : cases) {
    scrawlx::CommandLine line = scrawlx::ParseCommandLine(c.tail);
    EXPECT_EQ(line.HasConfigPath, c.hasPath) << c.tail;
    EXPECT_EQ(line.ConfigPath, c.configPath) << c.tail;
    EXPECT_EQ(line.LocalMode, c.local) << c.tail;
  }
  EXPECT_EQ(scrawlx::ParseCommandLine("  a b  ").Text, "A B");
}

TEST(CommandLine, SwitchesKeepTheirLetterCase) {
  scrawlx::CommandLine line = scrawlx::ParseCommandLine("wall.cfg --device=/dev/ttyUSB0 --telnet");
  EXPECT_EQ(line.Switches.Device, "/dev/ttyUSB0");
  EXPECT_TRUE(line.Switches.Telnet);
  const char* argv[] = {"scrawlx", "wall.cfg", "/L"};
  EXPECT_EQ(doorkit::CommandTail(3, argv), "wall.cfg /L");
}

TEST(DoorSwitches, EachSwitchAndItsValue) {
  auto s = doorkit::ParseDoorSwitches("--socket=7 --stdio --connect=bbs.example:2323 --telnet --device=/dev/ttyS1 --console");
  EXPECT_EQ(s.Socket, 7);
  EXPECT_TRUE(s.Stdio);
  EXPECT_TRUE(s.Connect);
  EXPECT_EQ(s.ConnectHost, "bbs.example");
  EXPECT_EQ(s.ConnectPort, 2323);
  EXPECT_TRUE(s.Telnet);
  EXPECT_EQ(s.Device, "/dev/ttyS1");
  EXPECT_TRUE(s.Console);
  EXPECT_EQ(s.Encoding, doorkit::CallerEncoding::Auto);
  EXPECT_TRUE(s.Invalid.empty());
  EXPECT_EQ(doorkit::ParseDoorSwitches("--encoding=UTF8").Encoding, doorkit::CallerEncoding::Utf8);
  EXPECT_EQ(doorkit::ParseDoorSwitches("--encoding=utf-8").Encoding, doorkit::CallerEncoding::Utf8);
  EXPECT_EQ(doorkit::ParseDoorSwitches("--encoding=utf8 --encoding=cp437").Encoding,
            doorkit::CallerEncoding::Cp437);
  EXPECT_EQ(doorkit::ParseDoorSwitches("--encoding=cp437 --encoding=auto").Encoding,
            doorkit::CallerEncoding::Auto);

  auto v6 = doorkit::ParseDoorSwitches("/L --connect=[::1]:23 other");
  EXPECT_EQ(v6.ConnectHost, "::1");
  EXPECT_EQ(v6.ConnectPort, 23);
  EXPECT_FALSE(doorkit::ParseDoorSwitches("").AnyStream());
}

TEST(DoorSwitches, ValuesThatCannotBeReadAreReported) {
  const char* bad[] = {"--socket=", "--socket=x3", "--socket=-1", "--connect=host", "--connect=:23",
                       "--connect=h:0", "--connect=h:70000", "--device=", "--stdio=yes", "--socket",
                       "--encoding", "--encoding=", "--encoding=latin1"};
  for (const char* text : bad) {
    auto s = doorkit::ParseDoorSwitches(std::string("--telnet ") + text + " --socket=x");
    EXPECT_EQ(s.Invalid, text) << text;  // the first one
    EXPECT_TRUE(s.Telnet);
  }
}

TEST(DoorSwitches, ValueSpansCoverWhatFollowsTheEqualsSign) {
  std::string text = "/L --device=/dev/lp0  --connect=a-l:1 --stdio";
  auto spans = doorkit::SwitchValueSpans(text);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(text.substr(spans[0].Offset, spans[0].Length), "/dev/lp0");
  EXPECT_EQ(text.substr(spans[1].Offset, spans[1].Length), "a-l:1");
}

}  // namespace
