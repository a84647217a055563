/*
 * Runs start-up from a command tail to its outcome, with a fake screen and real files in a scratch
 * directory. Run builds a new App, parses the tail and turns an end of the program into a status,
 * or -1 when start-up went on. After a failure the tests compare the screen's text, colours and
 * cursor, mostly through ExpectScreen; after a success they read app->Setup. The fake platform
 * lives through all runs of one test, so whatever an earlier run drew is still there unless the
 * test resets it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "app/main_line.h"
#include "app/startup_screen.h"
#include "app/text.h"
#include "fakes/fake_platform.h"
#include "scratch_dir.h"

namespace {

using testing_files::ScratchDir;

// The rule on row 3: segment lengths, the first light red (12), then red (4).
std::vector<uint8_t> RuleColours() {
  // The lengths add up to 80, one colour for each column: columns 1 to 3 are light red, 4 to 15
  // red, 16 and 17 light red again.
  const int lengths[] = {3, 12, 2, 11, 12, 6, 4, 7, 2, 6, 4, 4, 4, 3};
  std::vector<uint8_t> colours;
  for (int i = 0; i < 14; ++i) colours.insert(colours.end(), lengths[i], i % 2 == 0 ? 12 : 4);
  return colours;
}

class StartupTest : public ::testing::Test {
 protected:
  // The tails name files such as wall.cfg without a directory, so the scratch directory must be
  // the working one before Run.
  void SetUp() override { dir.Enter(); }

  // Runs start-up on `tail`; the status it ended with, or -1 when it ran on.
  int Run(const std::string& tail) {
    // A second Run in the same test drops the App of the first, so no setup carries over. The App
    // stays afterwards for the test to read.
    app.emplace(door);
    return fakes::EndStatus([&] { scrawlx::RunStartup(*app, scrawlx::ParseCommandLine(tail)); }).value_or(-1);
  }

  void ExpectScreen(const std::string& message, int cursorRow, uint8_t finalAttribute) {
    // The message ends in column 79 and column 80 stays blank. "Missing.cfg Not Found!" has 22
    // characters, so it starts in column 58. From 79 characters on it starts in column 1.
    int start = std::max(1, 80 - static_cast<int>(message.size()));
    std::string row2 = std::string(start - 1, ' ') + message;
    row2.resize(80, ' ');
    if (message.size() < 80) {
      EXPECT_EQ(fake.Row(2), row2);
      // 0x0F is bright white on black. The blanks around the message are not checked for colour.
      for (int c = start; c < 80; ++c) EXPECT_EQ(fake.AttrAt(2, c), 0x0F) << c;
    } else {
      EXPECT_EQ(fake.Row(2), message.substr(0, 80));
    }
    EXPECT_EQ(fake.Row(1), std::string(80, ' '));
    // The rule's characters leave columns 1 and 80 blank, though their colours are checked as
    // well.
    std::string rule = " " + std::string(78, '\xC4') + " ";
    auto colours = RuleColours();
    if (message.size() < 80) {
      EXPECT_EQ(fake.Row(3), rule);
      for (int c = 1; c <= 80; ++c) EXPECT_EQ(fake.AttrAt(3, c), colours[c - 1]) << "column " << c;
    }
    EXPECT_EQ(fake.video.CursorRow, cursorRow);
    EXPECT_EQ(fake.video.CursorCol, 1);
    EXPECT_EQ(app->Out.Attribute, finalAttribute);
    // The rows above are read from the fake video; this shows that the console was asked to draw
    // too.
    EXPECT_GE(fake.console.draws, 1);
  }

  // The order matters: the door is built from the fake platform and the App from the door, so they
  // must be destroyed the other way round.
  ScratchDir dir;
  fakes::FakePlatform fake;
  doorkit::Door door{fake.Os()};
  std::optional<scrawlx::App> app;
};

// Blanks at the front of a message count towards its length and so move its start. Control bytes
// from the configuration come out as question marks, ESC [2J as "?[2J".
TEST_F(StartupTest, ErrorScreensEndWithStatusOne) {
  struct Case {
    const char* name;
    std::string tail;
    std::string config;  // written to wall.cfg when not empty
    std::string message;
    int cursorRow;
    uint8_t attribute;
  } cases[] = {
      {"no arguments", "", "", " No Config File Specified!  Example: scrawlx scrawlx.cfg (/L)", 6, 7},
      {"switch first", "/L wall.cfg", "", " wall.cfg Must Come First, Before the Switches!  Example: scrawlx wall.cfg /L",
       6, 7},
      {"missing", "Missing.cfg /L", "", "Missing.cfg Not Found!", 6, 7},
      {"directory", "adir /L", "", "adir Cannot Be Read: Is a Directory!", 6, 7},
      {"two lines", "wall.cfg /L", "door.sys\r\nunused\r\n", "Configuration Error!  wall.cfg Needs 3 Lines, See scrawlx(1)", 6, 15},
      {"empty", "wall.cfg /L", "", "Configuration Error!  wall.cfg Needs 3 Lines, See scrawlx(1)", 6, 15},
      {"binary", "wall.cfg /L", std::string("\x01\x02\0\xFF\x1A\r\x80", 7),
       "Configuration Error!  wall.cfg Needs 3 Lines, See scrawlx(1)", 6, 15},
      {"bad switch", "wall.cfg --socket=x", "", "--socket=x Not Valid!  See scrawlx --help", 6, 7},
      {"unknown switch", "wall.cfg --sockte=3", "", "--sockte=3 Not a Switch!  See scrawlx --help", 6, 7},
      {"control bytes", "wall.cfg", "\x1B[2J\x07" "door.sys\r\n\r\nSysop\r\n", "?[2J?door.sys Not Found!", 6, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.MakeDir("adir");
    // The file is written for each case, also with no content. The case "empty" needs a file of no
    // bytes to get the message about 3 lines, and the write replaces what the case before left.
    dir.Write("wall.cfg", c.config);
    fake.console.draws = 0;
    // Without this reset a case could pass on the screen its predecessor drew.
    platform::VideoReset(fake.video);
    EXPECT_EQ(Run(c.tail), 1);
    ExpectScreen(c.message, c.cursorRow, c.attribute);
  }
}

TEST_F(StartupTest, DropFileScreenShowsThePathAndNamesTheFormats) {
  std::string path = "/no/such/board/directory/that/is/rather/long/node1/door.sys";
  dir.Write("wall.cfg", path + "\r\n\r\nSysop\r\n");
  EXPECT_EQ(Run("wall.cfg"), 1);
  ExpectScreen(path + " Not Found!", 6, 7);
  std::string help = " This door supports DOOR.SYS, DORINFOx.DEF and DOOR32.SYS -- Check your setup!";
  EXPECT_EQ(fake.Row(4), help + "  ");
  EXPECT_EQ(fake.Row(5), std::string(80, ' '));
  // This string holds attributes, not text. Offsets 20, 30 and 47 are where the three format names
  // begin in the help line, in columns 21, 31 and 48; yellow is 14 and the rest stays 7.
  std::string yellow(80, 7);
  std::fill_n(yellow.begin() + 20, 8, 14);
  std::fill_n(yellow.begin() + 30, 12, 14);
  std::fill_n(yellow.begin() + 47, 10, 14);
  for (int c = 1; c <= 78; ++c) EXPECT_EQ(fake.AttrAt(4, c), static_cast<uint8_t>(yellow[c - 1])) << c;
}

// --dropfile names the node's drop file; line 1 may then say anything.
TEST_F(StartupTest, DropFileSwitchAndNode) {
  dir.Write("wall.cfg", "anything at all\r\n\r\nSysop\r\n");
  std::string drop = "COM1:\r\n19200\r\nx\r\n4\r\nx\r\nx\r\nx\r\nx\r\nx\r\nAnn Caller\r\n";
  for (int i = 11; i <= 20; ++i) drop += (i == 19 ? "30" : i == 20 ? "GR" : "x") + std::string("\r\n");
  dir.Write("node4/Door.Sys", drop);
  // The / binds tighter than the +, so the switch gets the file's full path.
  EXPECT_EQ(Run("wall.cfg --dropfile=" + dir / "node4/Door.Sys"), -1);
  EXPECT_EQ(app->Setup.DropFilePath, dir / "node4/Door.Sys");
  EXPECT_EQ(app->Setup.UserName, "Ann Caller");
  EXPECT_EQ(app->Setup.Node, 4);
  // The node given by the switch wins over the 4 in the drop file.
  EXPECT_EQ(Run("wall.cfg --node=9 --dropfile=" + dir / "node4/Door.Sys"), -1);
  EXPECT_EQ(app->Setup.Node, 9);
  EXPECT_EQ(Run("wall.cfg"), 1);  // line 1 names no drop file
  EXPECT_EQ(std::string(scrawlx::Trim(fake.Row(2))), "anything at all Is Not a Drop File Name!");
}

TEST_F(StartupTest, LongMessageStartsInColumnOne) {
  std::string path(90, 'p');
  EXPECT_EQ(Run(path + " /L"), 1);
  // The message has 101 characters: 80 fill row 2 and the other 21 run over the start of the rule
  // on row 3. The cursor still ends on row 6.
  std::string message = std::string(90, 'p') + " Not Found!";
  EXPECT_EQ(fake.Row(2), message.substr(0, 80));
  EXPECT_EQ(fake.Row(3).substr(0, 21), message.substr(80));
  EXPECT_EQ(fake.video.CursorRow, 6);
}

TEST_F(StartupTest, HeadlessErrorAlsoGoesToStandardError) {
  fakes::FakeConsole headless(false);
  // Only the console differs from the fixture's platform. The video is shared, so fake.Row still
  // shows what this door drew.
  doorkit::Door headlessDoor(platform::Platform{fake.video, fake.system, headless, fake.serial});
  scrawlx::App quiet(headlessDoor);
  testing::internal::CaptureStderr();
  EXPECT_THROW(scrawlx::RunStartup(quiet, scrawlx::ParseCommandLine("gone.cfg")), fakes::ProgramEnded);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "scrawlx: gone.cfg Not Found!\n");
  EXPECT_EQ(fake.Row(2).substr(60), "gone.cfg Not Found! ");
}

TEST_F(StartupTest, LocalRunFromThreeLines) {
  dir.Write("wall.cfg", "c:\\bbs\\door.sys\r\nanything\r\nThe Sysop\r\nmore\r\n");
  // The file is wall.cfg, so it has to be found whatever the case of the name. CommandLine is in
  // capitals while ConfigPath keeps the spelling typed.
  EXPECT_EQ(Run("Wall.Cfg /l"), -1);
  const scrawlx::CallSetup& s = app->Setup;
  EXPECT_EQ(s.Title, "Scrawlbox Lite v2L");
  EXPECT_EQ(s.CommandLine, "WALL.CFG /L");
  EXPECT_EQ(s.ConfigPath, "Wall.Cfg");
  EXPECT_TRUE(s.LocalMode);
  EXPECT_EQ(s.DropFilePath, "c:\\bbs\\door.sys");
  EXPECT_EQ(s.SysopName, "The Sysop");
  EXPECT_EQ(s.UserName, "The Sysop");
  EXPECT_EQ(s.ConnectionText, "115200 BAUD,N,8,1");
  EXPECT_EQ(s.PortText, "0");
  EXPECT_EQ(s.GraphicsText, "1");
  EXPECT_EQ(s.MinutesText, "300");
  EXPECT_EQ(app->Settings.Text(doorkit::TextId::PortText), "0");
  EXPECT_EQ(fake.console.draws, 0);  // nothing shown before admission
}

TEST_F(StartupTest, EmptyThirdLineAndMegabyteLines) {
  // An empty third line still counts as a line, unlike a file that stops after two.
  dir.Write("wall.cfg", "door.sys\r\n\r\n\r\n");
  EXPECT_EQ(Run("wall.cfg /L"), -1);
  EXPECT_EQ(app->Setup.SysopName, "");
  EXPECT_EQ(app->Setup.UserName, "");

  std::string mega(1 << 20, 'x');
  dir.Write("wall.cfg", mega + "\r\n" + mega + "\r\n" + mega);
  EXPECT_EQ(Run("wall.cfg /L"), -1);
  EXPECT_EQ(app->Setup.SysopName, mega);
  EXPECT_EQ(Run("wall.cfg"), 1);  // no such drop file
  EXPECT_EQ(fake.Row(2).substr(0, 3), "...");  // the end of the path shows
  // The path is cut to "..." and its last 131 characters: 77 on row 2 and 54 here, so the message
  // ends in column 79.
  EXPECT_EQ(fake.Row(3), std::string(54, 'x') + " Is Not a Drop File Name! ");
}

}  // namespace

namespace {

// Random configuration and drop files of random bytes, lines and line ends:
// each run ends with a screen (status 1) or runs through.
TEST_F(StartupTest, RandomFilesGiveAScreenOrACleanRun) {
  // The fixed seed gives the same files on each run, so a failing round can be repeated.
  std::mt19937 random(7);
  auto bytes = [&](int most) {
    std::string text(std::uniform_int_distribution<int>(0, most)(random), '\0');
    const char pick[] = {'\r', '\n', '\0', 'a', 'L', '-', '/', ' ', '\x1A', '\xFF', '*', '?'};
    // The distribution includes its upper bound, hence the - 1.
    for (char& c : text) c = pick[std::uniform_int_distribution<size_t>(0, sizeof pick - 1)(random)];
    return text;
  };
  const char* drops[] = {"door.sys", "dorinfo1.def", "door32.sys", "dorinfo/door32.sys"};
  for (int round = 0; round < 300; ++round) {
    std::string drop = drops[round % 4];
    dir.Write(drop, bytes(400));
    // Two rounds in three name the drop file just written, so its bytes get read; the third has
    // random bytes for the whole configuration.
    dir.Write("wall.cfg", round % 3 ? dir / drop + "\r\n" + bytes(60) : bytes(200));
    // One round in five is local. The cycles of 4, 3 and 5 meet in each combination once in 60
    // rounds, five times in all.
    int status = Run(round % 5 ? "wall.cfg" : "wall.cfg /L");
    EXPECT_TRUE(status == 1 || status == -1) << round;
  }
}

}  // namespace
