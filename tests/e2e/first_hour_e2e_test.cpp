// What a sysop sees who starts the door by hand: start-up messages on the
// terminal that started it, where the caller is when it is not there, and
// the status bar on a console of 24 rows. The terminal is a tmux pane
// (a controlling terminal, standard error on it), read back through libvterm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::Session;

std::string Door(const std::string& args) { return std::string(SCRAWLX_BINARY) + " " + args; }

// Every row of the pane, joined by line ends.
std::string PaneText(e2e::Tmux& pane, int rows = 25) {
  e2e::Screen s(rows, 80);
  pane.Capture(s);
  std::string text;
  for (int r = 1; r <= rows; ++r) text += e2e::Trim(s.Row(r)) + "\n";
  return text;
}

TEST(FirstHour, StartUpErrorsReachTheTerminalThatStartedTheDoor) {
  struct Case {
    const char* args;
    const char* shown;
  };
  const Case cases[] = {
      // The terminal is the caller's stream, and the only place a person looks.
      {"scrawlx.cfg --stdio", "scrawlx: node/DOOR.SYS Not Found!"},
      {"scrawlx.cfg --stdio --console", "scrawlx: node/DOOR.SYS Not Found!"},
      {"--stdio scrawlx.cfg",
       "scrawlx: scrawlx.cfg Must Come First, Before the Switches!  Example: scrawlx scrawlx.cfg --stdio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    e2e::DoorDir dir;
    dir.Config("node/DOOR.SYS");
    e2e::Tmux pane;
    ASSERT_TRUE(pane.Start(dir.Path(), Door(c.args)));
    EXPECT_EQ(pane.ExitStatus(), 1);
    std::string text = PaneText(pane);
    // The pane wraps the line at 80 columns: compare without the line ends.
    std::string joined;
    for (char ch : text)
      if (ch != '\n') joined += ch;
    EXPECT_NE(joined.find(c.shown), std::string::npos) << text;
  }
}

TEST(FirstHour, ASerialLineTheDoorWaitsOnIsNamedOnStandardError) {
  e2e::NullModem line;
  ASSERT_TRUE(line.WaitReady()) << "socat did not make its pseudo-terminals";
  e2e::DoorDir dir;
  dir.Config("DOOR.SYS");
  dir.DoorSys("Jane Roe");
  e2e::Launch launch = e2e::InDir(dir, SCRAWLX_BINARY, {"scrawlx.cfg", "--device=" + line.DoorEnd().string()},
                                  e2e::Link::Line);
  launch.CallerFd = line.OpenCaller();
  Session s(launch);
  ASSERT_TRUE(s.WaitRow(22, "yah  nah"));
  EXPECT_EQ(dir.StderrText(), "scrawlx: The Caller Is on the Serial Line " + line.DoorEnd().string() +
                                  ", Not Here: /L for a Local Run\n");
  s.HangUp();
  line.Cut();
  EXPECT_EQ(s.WaitExit(), 0);
}

TEST(FirstHour, ACallerWithLittleTimeLeftSeesTheWarningUnderTheWall) {
  e2e::DoorDir dir;
  dir.Config("DOOR.SYS");
  std::string doorSys = "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nJane Roe\r\n";
  for (int line = 11; line <= 19; ++line) doorSys += (line == 19 ? "1" : "x") + std::string("\r\n");  // 1 minute
  dir.Write("DOOR.SYS", doorSys + "GR\r\n");
  Session s(Session::Door(dir, {"scrawlx.cfg"}));
  ASSERT_TRUE(s.WaitRow(22, "yah  nah")) << [&] {
    std::string rows;
    for (int r = 1; r <= 25; ++r) rows += s.Row(r) + "\n";
    return rows + dir.StderrText();
  }();
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(24).find("Less than 2 minutes") != std::string::npos; }))
      << s.Row(23) << "\n" << s.Row(24);
  s.WaitQuiet();
  EXPECT_NE(s.Row(24).find("**** Warning: Less than 2 minutes remaining this call."), std::string::npos);
  EXPECT_EQ(s.Row(2).substr(0, 5), " qwyx") << "the wall stays";
}

TEST(FirstHour, AWallThatCannotBeWrittenIsToldOnTheFirstScreen) {
  e2e::DoorDir dir;
  dir.Config("DOOR.SYS");
  dir.DoorSys("Jane Roe");
  // A link into a directory that is not there: even root cannot store a post.
  e2e::fs::create_symlink("gone/wall.dat", dir.Path() / "SCRAWLX.DAT");
  Session s(Session::Door(dir, {"scrawlx.cfg"}));
  ASSERT_TRUE(s.WaitRow(22, "yah  nah"));
  EXPECT_EQ(e2e::Trim(s.Row(23)), "the wall cannot be written - posts are not stored for now");
  EXPECT_EQ(dir.StderrText(), "scrawlx: ./gone/wall.dat: cannot be written: No such file or directory\n");
}

TEST(FirstHour, TheStatusBarShowsOnAConsoleOf24Rows) {
  e2e::DoorDir dir;
  dir.Config("DORINFO1.DEF", "Test Sysop");
  e2e::Tmux pane(80, 24);
  ASSERT_TRUE(pane.Start(dir.Path(), Door("scrawlx.cfg /L")));
  ASSERT_TRUE(pane.WaitRow(22, "yah  nah"));
  e2e::Screen s(24, 80);
  pane.Capture(s);
  EXPECT_EQ(s.Row(24).substr(0, 19), " Name: [Test Sysop]");
  EXPECT_EQ(s.Row(2).substr(0, 5), " qwyx") << "the top of the wall stays where it was";
  pane.Keys("Enter");
  EXPECT_EQ(pane.ExitStatus(), 0);
}

}  // namespace
