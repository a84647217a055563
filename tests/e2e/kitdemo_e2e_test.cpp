// The kit's example door as a caller meets it: build/kitdemo on a socket
// pair, run from a working directory of its own, the caller's screen read
// through libvterm. The menu, its hot keys, and the offers behind it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "harness.h"

namespace {

using e2e::Session;

constexpr int Brown = 3;

class KitDemoE2e : public ::testing::Test {
 protected:
  void SetUp() override { Start(e2e::Terminal::Cp437); }
  void Start(e2e::Terminal terminal) {
    e2e::Launch launch;
    launch.Caller = terminal;
    launch.Program = KITDEMO_BINARY;
    launch.Args = {"--socket=3"};
    launch.Dir = dir.Path();
    launch.Stderr = dir.StderrPath();
    session = std::make_unique<Session>(launch);
    ASSERT_TRUE(WaitForMenu()) << session->Received();
  }
  // The markers go out last, ">" then "<".
  bool WaitForMenu() {
    return session->WaitRow(16, "\u255A") && session->WaitRow(7, ">") && session->WaitRow(7, "<");
  }
  // The first row whose text contains `text`, waiting for it; 0 when none.
  int RowWith(const std::string& text) {
    int found = 0;
    session->WaitUntil([&] {
      for (int r = 1; r <= 25 && !found; ++r)
        if (session->Row(r).find(text) != std::string::npos) found = r;
      return found != 0;
    });
    return found;
  }
  // The "Result: " line, which starts at column 1.
  std::string Result() {
    int row = RowWith("Result: ");
    if (row == 0) return "(no result line)";
    std::string text = e2e::Trim(session->Row(row));
    EXPECT_EQ(session->Row(row).rfind("Result: ", 0), 0u) << text;
    return text.substr(8);
  }
  void BackToMenu() {
    ASSERT_NE(RowWith("Press any key for the menu..."), 0) << session->Received();
    session->Send("x");
    ASSERT_TRUE(WaitForMenu());
  }
  std::string Glyph(int row, int col) const { return session->At(row, col).Glyph; }

  e2e::DoorDir dir;
  std::unique_ptr<Session> session;
};

TEST_F(KitDemoE2e, MenuIsCentredInItsBox) {
  // Longest item "Choose from a bar", 17: left 31, right 48; box 28..52, rows 5..16.
  EXPECT_EQ(Glyph(5, 28), "\u2554");
  EXPECT_EQ(Glyph(5, 52), "\u2557");
  EXPECT_EQ(Glyph(16, 28), "\u255A");
  EXPECT_EQ(Glyph(16, 52), "\u255D");
  EXPECT_NE(session->Row(5).find(" Kit demo "), std::string::npos);
  EXPECT_EQ(Glyph(5, 30), " ");  // the title from column 30
  EXPECT_EQ(Glyph(5, 31), "K");
  const char* items[] = {"Boxes", "Masked input", "Choose from a bar", "Screen file",
                         "Type a file", "Page a file", "Names and paths", "Quit"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Glyph(7 + i, 32), std::string(1, items[i][0])) << items[i];
    EXPECT_EQ(session->At(7 + i, 32).Fg, Brown) << items[i];  // the hot key, yellow
    EXPECT_NE(session->At(7 + i, 33).Fg, Brown) << items[i];
  }
  EXPECT_EQ(Glyph(7, 30), ">");
  EXPECT_EQ(Glyph(7, 50), "<");
  EXPECT_EQ(Glyph(6, 53), "\u2588");  // the shadow
}

// A terminal of today answers the kit's question as UTF-8 and gets the
// box's characters in UTF-8: the same box.
TEST_F(KitDemoE2e, Utf8TerminalSeesTheSameBox) {
  Start(e2e::Terminal::Utf8);
  EXPECT_EQ(Glyph(5, 28), "\u2554");
  EXPECT_EQ(Glyph(16, 52), "\u255D");
  EXPECT_EQ(Glyph(6, 53), "\u2588");
  EXPECT_NE(session->Received().find("\u2554"), std::string::npos) << "UTF-8 on the wire";
  EXPECT_EQ(Glyph(7, 30), ">");
}

TEST_F(KitDemoE2e, CursorKeysMoveTheMarkers) {
  session->Send("\x1B[A");  // Up from the first: the last
  // ">" and "<" go out in sends of their own: the closing one may come later.
  ASSERT_TRUE(session->WaitUntil([&] { return Glyph(14, 30) == ">" && Glyph(14, 50) == "<"; }));
  EXPECT_EQ(Glyph(7, 30), " ");
  session->Send("2");  // keypad Down: back to the first
  ASSERT_TRUE(session->WaitUntil([&] { return Glyph(7, 30) == ">"; }));
}

TEST_F(KitDemoE2e, MaskedNumberGivesItsResultLine) {
  session->Send("m");
  ASSERT_NE(RowWith("Telephone number: ("), 0);
  session->Send("555123");
  session->Send("4567\r");
  EXPECT_EQ(Result(), "(555) 123-4567");
  BackToMenu();
}

TEST_F(KitDemoE2e, BarMenuChoosesWithTheBlank) {
  session->Send("c");
  ASSERT_NE(RowWith("[Yes]"), 0);
  int row = RowWith("[Yes]");
  EXPECT_NE(session->Row(row).find("  No  "), std::string::npos);
  session->Send(" ");
  ASSERT_NE(RowWith("[No]"), 0);
  session->Send("\r");
  EXPECT_EQ(Result(), "No");
  BackToMenu();
}

TEST_F(KitDemoE2e, ScreenFileStopsWithQ) {
  session->Send("s");
  ASSERT_NE(RowWith("KDSCREEN.ANS"), 0) << session->Received();
  session->Send("x");  // not a key of the screen: dropped
  session->Send("q");
  EXPECT_EQ(Result(), "Q");
  BackToMenu();
}

TEST_F(KitDemoE2e, PagedFileAnsweredNoStopsAtTheFirstPrompt) {
  session->Send("p");
  int prompt = RowWith("More Y/N?");
  ASSERT_NE(prompt, 0) << session->Received();
  EXPECT_NE(session->Row(prompt - 1).find("Line 21 of 60"), std::string::npos);
  session->Send("n");
  ASSERT_NE(RowWith("Press any key for the menu..."), 0);
  EXPECT_EQ(session->Received().find("Line 22"), std::string::npos);
  EXPECT_NE(session->Received().find("More Y/N? N"), std::string::npos);
  BackToMenu();
}

TEST_F(KitDemoE2e, NamesAreProperCasedAndTheDirectoryIsTheProgramsOwn) {
  session->Send("n");
  ASSERT_NE(RowWith("Your name: "), 0);
  session->Send("o'NEIL-SMITH jr.\r");
  EXPECT_EQ(Result(), "O'Neil-Smith Jr.");
  const std::string own = std::string(BUILD_DIR) + "/";
  ASSERT_NE(RowWith("Program directory: "), 0);
  EXPECT_NE(session->Received().find("Program directory: " + own + "\r\n"), std::string::npos)
      << session->Received();
  BackToMenu();
}

TEST_F(KitDemoE2e, QuitEndsTheCallAndLeavesTheConnectionToTheBoard) {
  session->Send("q");
  EXPECT_EQ(session->WaitExit(), 0);
  EXPECT_TRUE(session->ConnectionOpen());
}

}  // namespace

namespace {

// The menu's first screen greets the drop file's caller with their minutes:
// a DOOR.SYS and a DORINFO1.DEF beside --socket, and a DOOR32.SYS whose
// handle is the socket, with no stream switch at all.
TEST(KitDemoDropFiles, FirstScreenNamesTheCaller) {
  const struct {
    const char* name;
    const char* file;
    std::string content;
    std::vector<std::string> args;
    const char* welcome;
  } cases[] = {
      {"DOOR.SYS", "DOOR.SYS", "", {"--dropfile=DOOR.SYS", "--socket=3"}, "Welcome, Jane Caller: 60 minutes"},
      {"DORINFO1.DEF", "DORINFO1.DEF", "", {"--socket=3", "--dropfile=DORINFO1.DEF"}, "Welcome, JOHN DOE: 60 minutes"},
      {"DOOR32.SYS", "DOOR32.SYS",
       "2\r\n3\r\n115200\r\nBOARD\r\n1\r\nAnn Real\r\nAnnie\r\n10\r\n45\r\n1\r\n1\r\n",
       {"--dropfile=DOOR32.SYS"}, "Welcome, Ann Real: 45 minutes"},
  };
  for (const auto& c : cases) {
    e2e::DoorDir dir;
    if (c.content.empty() && std::string(c.file) == "DOOR.SYS") dir.DoorSys("Jane Caller");
    if (c.content.empty() && std::string(c.file) == "DORINFO1.DEF") dir.Dorinfo("JOHN", "DOE");
    if (!c.content.empty()) dir.Write(c.file, c.content);
    e2e::Session session(e2e::InDir(dir, KITDEMO_BINARY, c.args));
    EXPECT_TRUE(session.WaitRow(2, c.welcome)) << c.name << ": " << session.Row(2) << dir.StderrText();
    EXPECT_TRUE(session.WaitRow(7, "<")) << c.name;  // the menu under it, whole
    EXPECT_NE(session.Row(5).find(" Kit demo "), std::string::npos) << c.name;
  }
}

}  // namespace

namespace {

// A start that cannot go on tells the board's log on standard error (the
// caller's stream never sees it) and ends with status 1.
TEST(KitDemoDropFiles, StartupErrorsGoToStandardError) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--dropfile=node1/DOOR.SYS", "--socket=3"}, "kitdemo: node1/DOOR.SYS Not Found!\n"},
      {{"--dropfile=EXITINFO.BBS", "--socket=3"},
       "kitdemo: EXITINFO.BBS Is Not a Drop File Name!  The door reads DOOR.SYS, DORINFOx.DEF and DOOR32.SYS\n"},
      {{"--telnet"}, "kitdemo: No Caller!  Give /L, --dropfile=PATH or the caller's stream, see kitdemo --help\n"},
      {{"--socket=3", "--colour"}, "kitdemo: --colour Not a Switch!  See kitdemo --help\n"},
  };
  for (const auto& c : cases) {
    e2e::DoorDir dir;
    e2e::Session session(e2e::InDir(dir, KITDEMO_BINARY, c.args));
    EXPECT_EQ(session.WaitExit(), 1) << c.says;
    EXPECT_EQ(dir.StderrText(), c.says);
    EXPECT_EQ(session.Received(), "") << c.says;
  }
}

}  // namespace
