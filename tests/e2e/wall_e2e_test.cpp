// The door as a caller meets it: the real program on a socket pair, the
// caller's screen read through libvterm. The wall, the yah/nah bar,
// posting, the two refusals and the end of the call.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "wall_fixture.h"

namespace {

using e2e::Session;
using e2e::Trim;

// Palette indexes and the SGR faces the wall uses.
constexpr int Black = 0, Red = 1, Green = 2, Brown = 3, Grey = 7;

const std::string Vacancy = "\xF0 VACANCY \xF0";

class WallE2e : public e2e::WallFixture {};

// Each word's first letter bright green, its second green, the rest dark
// grey, from column `col` of `row`.
void ExpectWordColours(const Session& s, int row, int col, const std::string& shown) {
  bool wordStart = true;
  int inWord = 0;
  for (size_t i = 0; i < shown.size(); ++i, ++col) {
    if (shown[i] == ' ') {
      wordStart = true;
      continue;
    }
    inWord = wordStart ? 0 : inWord + 1;
    wordStart = false;
    e2e::Cell c = s.At(row, col);
    SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(col));
    EXPECT_EQ(c.Fg, inWord < 2 ? Green : Black);
    EXPECT_EQ(c.Bold, inWord != 1);
  }
}

TEST_F(WallE2e, WallScreenFromBannerToBar) {
  std::vector<std::string> wall(17, Vacancy);
  wall[0] = "first  post   here - (ann)";
  wall[1] = "";
  wall[2] = "   " + std::string(77, 'w');  // too long to centre: column 1
  wall[3] = "\x1B[2J\x07ring\x0C the\x16\x01 bell\x7F";
  wall[16] = "x";
  std::string file;
  for (const std::string& l : wall) file += l + "\r\n";
  dir.Write("SCRAWLX.DAT", file);
  Session& s = Start();
  s.WaitQuiet();

  EXPECT_EQ(Trim(s.Row(1)), "");
  // The banner: 79 columns from column 1, the group's word at both ends.
  std::string banner = s.Row(2);
  EXPECT_EQ(banner.substr(0, 5), " qwyx");
  EXPECT_EQ(banner.substr(banner.size() - 5), "qwyx ");
  EXPECT_NE(banner.find("scrawlbox lite v2.0L"), std::string::npos);
  EXPECT_EQ(s.At(2, 2).Fg, Black);
  EXPECT_TRUE(s.At(2, 2).Bold);

  struct Shown {
    int row;
    int col;
    std::string text;
  };
  const Shown shown[] = {
      {4, 27, "first post here - (ann) "},  // centred on the 26 characters in the file
      {6, 1, std::string(76, 'w') + " "},  // the line's first 79 characters, blanks included
      {7, 32, "[2Jring the bell "},  // control bytes dropped, then centred on 16
      {8, 34, "\xE2\x89\xA1 VACANCY \xE2\x89\xA1 "},
      {20, 40, "x "},
  };
  for (const Shown& w : shown) {
    SCOPED_TRACE(w.text);
    std::string row = s.Row(w.row);
    EXPECT_EQ(row.find_first_not_of(' '), static_cast<size_t>(w.col - 1));
    EXPECT_EQ(Trim(row), Trim(w.text));
    if (w.row != 8) ExpectWordColours(s, w.row, w.col, w.text);
  }
  EXPECT_EQ(Trim(s.Row(5)), "") << "an empty line shows nothing";
  EXPECT_EQ(s.At(8, 34).Fg, Green);
  EXPECT_TRUE(s.At(8, 34).Bold);
  EXPECT_EQ(s.At(8, 37).Fg, Green);
  EXPECT_FALSE(s.At(8, 37).Bold);
  // The rules: 79 columns of line glyphs and dashes, the same above and below.
  EXPECT_EQ(s.Row(3), s.Row(21));
  EXPECT_EQ(s.Row(3).substr(0, 4), " ─");
  EXPECT_NE(s.At(3, 79).Glyph, " ");
  EXPECT_EQ(s.At(3, 80).Glyph, " ");

  EXPECT_EQ(s.Row(22).substr(0, 42), " do you wanna post on the wall?  yah  nah ");
  EXPECT_EQ(Selected(), 2);
  for (int c = 38; c <= 42; ++c) EXPECT_EQ(s.At(22, c).Bg, Green);
  for (int c = 33; c <= 37; ++c) EXPECT_EQ(s.At(22, c).Bg, -1);
  EXPECT_EQ(s.At(22, 39).Fg, Black);
  EXPECT_TRUE(s.At(22, 39).Bold);
  ExpectCallEndsOpen();
  EXPECT_EQ(dir.Read("SCRAWLX.DAT"), file) << "choosing nah changes nothing";
}

TEST_F(WallE2e, BarMovesWithCursorKeysBlankAndKeypadDigits) {
  Session& s = Start();
  const char* keys[] = {"\x1B[C", "\x1B[D", " ", "4", "6", "8", "2", "\x1B[A", "\x1B[B", " "};
  int expected = 2;
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    expected = 3 - expected;
    s.Send(key);
    EXPECT_TRUE(s.WaitUntil([&] { return Selected() == expected; }));
  }
  s.Send("x");
  s.Send("\x1B");  // an ESC alone leaves the choice as it was
  s.WaitQuiet();
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(Trim(s.Row(22)).substr(0, 10), "do you wan");
  ExpectCallEndsOpen();
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"DORINFO1.DEF", "SCRAWLX.DAT", "scrawlx.cfg"}));
}

TEST_F(WallE2e, PostsAreStoredLowerCasedAndCleaned) {
  Session& s = Start();
  Post("HELLO THERE");
  EXPECT_EQ(Trim(s.Row(20)), "hello there - (john doe)");
  EXPECT_EQ(Wall().back(), "hello there - (john doe)");
  ExpectWordColours(s, 20, s.Row(20).find('h') + 1, "hello there - (john doe) ");

  const std::vector<std::string> before = Wall();
  for (const std::string& nothing : {std::string(), std::string("     "), std::string("\x07\x0C\x16\x01\x7F")}) {
    Post(nothing);
    EXPECT_EQ(Wall(), before) << "nothing stored for a post of " << nothing.size() << " bytes";
  }
  Post("  Ring\x07 the\x0C\x16 BELLS\x7F  ");  // DEL is the caller's Backspace
  std::vector<std::string> after = Wall();
  ASSERT_EQ(after.size(), 17u);
  EXPECT_EQ(after[16], "ring the bell - (john doe)");
  EXPECT_EQ(after[15], "hello there - (john doe)");
  EXPECT_EQ(Trim(s.Row(20)), "ring the bell - (john doe)");
  ExpectCallEndsOpen();
}

TEST_F(WallE2e, CallerWithoutAnsiGetsThePlainScreen) {
  dir.Dorinfo("JOHN", "DOE", "0");
  dir.Write("BADUSERS.TXT", "john doe\r\n");  // the ANSI test comes first
  session = std::make_unique<Session>(Session::Door(dir, {"scrawlx.cfg"}));
  Session& s = *session;
  int row = 0;
  ASSERT_TRUE(s.WaitUntil([&] {
    for (row = 1; row <= 25; ++row)
      if (s.Row(row).find("This door requires ANSI.") != std::string::npos) return true;
    return false;
  }));
  ASSERT_TRUE(s.WaitRow(row + 4, "<< Press Any Key >>"));
  EXPECT_EQ(s.Row(row), std::string(29, ' ') + "This door requires ANSI." + std::string(27, ' '));
  EXPECT_EQ(Trim(s.Row(row + 1)), "Your BBS did not detect ANSI; Please try again with an ANSI Comm Program!");
  EXPECT_EQ(s.Row(row + 4).find('<'), 31u);
  s.Send("q");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(s.Received().find('\x1B'), std::string::npos) << "a plain-text caller gets no escape codes";
  EXPECT_TRUE(s.ConnectionOpen());
  EXPECT_FALSE(dir.Exists("SCRAWLX.DAT"));
}

TEST_F(WallE2e, BarredCallerSeesTitleRuleAndTheWipe) {
  dir.Write("BADUSERS.TXT", "someone else\r\n   jOhN dOe  \r\n");
  session = std::make_unique<Session>(Session::Door(dir, {"scrawlx.cfg"}));
  Session& s = *session;
  ASSERT_TRUE(s.WaitRow(23, "Press Any Key"));
  s.WaitQuiet();
  const std::string title = "Scrawlbox Lite v2L";
  EXPECT_EQ(s.Row(2), std::string(80 - title.size() - 1, ' ') + title + " ");
  EXPECT_TRUE(s.At(2, 62).Bold);
  EXPECT_EQ(s.At(2, 62).Fg, Grey);
  // The rule: 14 segments, bold red and red in turn.
  const int lengths[] = {3, 12, 2, 11, 12, 6, 4, 7, 2, 6, 4, 4, 4, 3};
  int col = 1;
  for (int seg = 0; seg < 14; ++seg) {
    for (int i = 0; i < lengths[seg]; ++i, ++col) {
      if (s.At(3, col).Glyph == " ") continue;
      SCOPED_TRACE("row 3, column " + std::to_string(col));
      EXPECT_EQ(s.At(3, col).Glyph, "─");
      EXPECT_EQ(s.At(3, col).Fg, Red);
      EXPECT_EQ(s.At(3, col).Bold, seg % 2 == 0);
    }
  }
  EXPECT_EQ(s.Row(4).substr(0, 40), " You are not  allowed in  this door.  Ta");
  EXPECT_EQ(s.Row(23).substr(30, 19), "<< Press Any Key >>");
  EXPECT_EQ(s.At(23, 31).Fg, Brown);
  EXPECT_FALSE(s.At(23, 31).Bold);
  EXPECT_TRUE(s.At(23, 32).Bold);
  EXPECT_EQ(s.At(23, 40).Fg, Grey);
  s.Send("\r");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(s.Row(23), std::string(80, ' ')) << "the wipe leaves the row empty";
  EXPECT_NE(s.Received().find("\x1B[1;30m <"), std::string::npos);
  EXPECT_TRUE(s.ConnectionOpen());
  EXPECT_FALSE(dir.Exists("SCRAWLX.DAT"));
}

TEST_F(WallE2e, LongNameIsCutWhereTheInputLineShowsIt) {
  std::string last(80, 'Z');
  dir.Dorinfo("A", last);
  Session& s = Start();
  const std::string before = dir.Read("SCRAWLX.DAT");
  std::string cut = "a " + std::string(71, 'z');  // 73 characters
  s.Send(" \r");
  ASSERT_TRUE(s.WaitRow(22, "z) - "));
  s.Send("typed");  // the field has no room
  s.WaitQuiet();
  EXPECT_EQ(s.Row(22), " (" + cut + ") -  ");
  s.Send("\r");
  ASSERT_TRUE(s.WaitRow(22, "wall?"));
  s.WaitQuiet();
  EXPECT_EQ(dir.Read("SCRAWLX.DAT"), before);
  ExpectCallEndsOpen();
}

// Boards that run doors on standard input/output, on a socket or in a
// pseudo-terminal: the same wall, and the pseudo-terminal's mode put back.
TEST_F(WallE2e, StandardInputOutputLinksShowTheWallAndEndOnNah) {
  for (e2e::Link via : {e2e::Link::Stdio, e2e::Link::Pty}) {
    SCOPED_TRACE(via == e2e::Link::Pty ? "pty" : "socket");
    session = std::make_unique<Session>(Session::Door(dir, {"scrawlx.cfg"}, via));
    ASSERT_TRUE(WaitForBar());
    EXPECT_EQ(session->Row(2).substr(0, 5), " qwyx");
    const std::string& mode = session->TerminalModeAtStart();
    if (via == e2e::Link::Pty) {
      EXPECT_NE(session->TerminalMode(), mode) << "raw for the call";
    }
    session->Send("\r");
    EXPECT_EQ(session->WaitExit(), 0);
    EXPECT_EQ(session->TerminalMode(), mode);
  }
}

}  // namespace
