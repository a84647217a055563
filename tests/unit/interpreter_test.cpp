#include "doorkit/output/interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_platform.h"

namespace {

using namespace std::string_literals;

// What a case expects: the cursor, the attribute, and the characters from
// column 1 of some rows.
struct Row {
  int row;
  std::string text;
};

struct Case {
  const char* name;
  std::string input;
  int row, col;
  int attr;
  std::vector<Row> rows = {};
  bool avatar = true;
  bool mono = false;
};

class InterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::VideoReset(fake.video);
    screen.Video = &fake.video;
    doorkit::LocalScreenInit(screen, term, 24);
  }
  void Write(const std::string& text) { doorkit::LocalWrite(screen, term, text); }
  void ExpectCursor(int row, int col) {
    EXPECT_EQ(screen.CursorRow, row);
    EXPECT_EQ(screen.CursorCol, col);
    EXPECT_EQ(screen.CellOffset, (row - 1) * 160 + (col - 1) * 2);
  }
  void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    SetUp();
    term.AvatarEnabled = c.avatar;
    screen.MonoAdapter = c.mono;
    Write(c.input);
    ExpectCursor(c.row, c.col);
    EXPECT_EQ(screen.Attribute, c.attr);
    for (const Row& r : c.rows) EXPECT_EQ(fake.Row(r.row).substr(0, r.text.size()), r.text) << "row " << r.row;
    EXPECT_EQ(term.State, doorkit::InterpreterState::Ground);
  }
  // The most work that `bytes` bytes of text may do from here: the dearest
  // steps and the walks' rate a byte, the walks' budget in hand, and one
  // step past it.
  int64_t WorkBound(size_t bytes) const {
    return (doorkit::StepWorkPerByte + doorkit::WalkPerByte) * static_cast<int64_t>(bytes) +
           std::max<int64_t>(term.WalkBudget, 0) + doorkit::DearestStep;
  }
  void CheckAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) Check(c);
  }

  fakes::FakePlatform fake;
  doorkit::LocalScreen screen;
  doorkit::Interpreter term;
};

TEST_F(InterpreterTest, PlainBytesAndControlCharacters) {
  CheckAll({
      {"text and CR LF", "ab\r\ncd", 2, 3, 7, {{1, "ab "}, {2, "cd "}}},
      {"backspace erases", "abc\bX", 1, 4, 7, {{1, "abX "}}},
      {"tab to column 8", "a\tb", 1, 9, 7, {{1, "a      b"}}},
      {"bell and NUL are glyphs", "\x07\0x"s, 1, 4, 7, {{1, "\x07\0x"s}}},
      {"form feed clears in cyan", "abc\fz", 1, 2, 3, {{1, "z  "}}},
      {"ESC x shows x", "\x1Bx", 1, 2, 7, {{1, "x "}}},
      {"ESC ESC [ starts a sequence", "\x1B\x1B[5C", 1, 6, 7, {{1, "      "}}},
  });
  Check({"form feed cells", "\f", 1, 1, 3});
  EXPECT_EQ(fake.AttrAt(24, 80), 3);
  EXPECT_EQ(fake.AttrAt(25, 1), 7);  // below the window
}

TEST_F(InterpreterTest, CursorSequences) {
  CheckAll({
      {"H homes", "\x1B[9;9H\x1B[H", 1, 1, 7},
      {"0;0 homes", "\x1B[9;9H\x1B[0;0H", 1, 1, 7},
      {"empty first parameter", "\x1B[;5H", 5, 1, 7},
      {"f is H", "\x1B[3;4f", 3, 4, 7},
      {"clamped to the window", "\x1B[30;90H", 24, 80, 7},
      {"0 A moves one", "\x1B[5;5H\x1B[0A", 4, 5, 7},
      {"A stops at the top", "\x1B[5;5H\x1B[30A", 1, 5, 7},
      {"B stops at the bottom", "\x1B[20;5H\x1B[30B", 24, 5, 7},
      {"C and D", "\x1B[5;5H\x1B[3C\x1B[D", 5, 7, 7},
      {"C stops at the edge", "\x1B[200C", 1, 80, 7},
      {"D stops at the edge", "\x1B[5;5H\x1B[9D", 5, 1, 7},
      {"save and restore", "\x1B[7;9H\x1B[s\x1B[H\x1B[u", 7, 9, 7},
      {"device status unanswered", "\x1B[6n", 1, 1, 7},
      {"B never scrolls", "top\x1B[24;1H\x1B[B", 24, 1, 7, {{1, "top"}}},
  });
}

TEST_F(InterpreterTest, CursorSequencesAreWindowRelative) {
  doorkit::LocalSetWindow(screen, 11, 6, 50, 15);
  Write("\x1B[2;3H");
  ExpectCursor(7, 13);
  Write("\x1B[99;99H");
  ExpectCursor(15, 50);
  Write("\x1B[99A\x1B[99D");
  ExpectCursor(6, 11);
}

TEST_F(InterpreterTest, ClearingSequences) {
  CheckAll({
      {"J", "abc\x1B[J", 1, 1, 7, {{1, "   "}}},
      {"1 J clears all", "abc\r\ndef\x1B[1J", 1, 1, 7, {{1, "   "}, {2, "   "}}},
      {"2 J clears all", "abc\r\ndef\x1B[2J", 1, 1, 7, {{1, "   "}, {2, "   "}}},
      {"K clears to the end", "abcdef\x1B[1;3H\x1B[K", 1, 3, 7, {{1, "ab    "}}},
      {"1 K is K", "abcdef\x1B[1;3H\x1B[1K", 1, 3, 7, {{1, "ab    "}}},
  });
  Write("\x1B[44m\x1B[2J");
  EXPECT_EQ(fake.AttrAt(24, 80), 0x17);
  EXPECT_EQ(fake.AttrAt(25, 80), 7);
}

TEST_F(InterpreterTest, AttributeCodes) {
  CheckAll({
      {"m resets", "\x1B[1;31m\x1B[m", 1, 1, 7},
      {"0 m resets", "\x1B[1;5;31;42m\x1B[0m", 1, 1, 7},
      {"bright yellow on blue", "\x1B[1;33;44m", 1, 1, 0x1E},
      {"reverse", "\x1B[1;33;44m\x1B[7m", 1, 1, 0x69},
      {"reverse twice", "\x1B[1;33;44m\x1B[7;7m", 1, 1, 0x1E},
      {"blink keeps across reverse", "\x1B[5;34m\x1B[7m", 1, 1, 0x90},
      {"colours keep bright and blink", "\x1B[1;5m\x1B[32;47m", 1, 1, 0xFA},
      {"unknown codes do nothing", "\x1B[4;38;99m", 1, 1, 7},
      {"a fourth code still counts", "\x1B[0;44;1;31m", 1, 1, 0x1C},
      {"1989 read whole", "\x1B[1989m", 1, 1, 7},
      {"monochrome ignores colours", "\x1B[1;31;44m", 1, 1, 0x0F, {}, true, true},
      {"monochrome still reverses", "\x1B[7m", 1, 1, 0x70, {}, true, true},
      {"text takes the attribute", "\x1B[31mx", 1, 2, 4},
  });
  EXPECT_EQ(fake.AttrAt(1, 1), 4);
}

TEST_F(InterpreterTest, MalformedSequencesShowAsText) {
  CheckAll({
      {"199 limit ends the sequence", "\x1B[2555m", 1, 3, 7, {{1, "5m "}}},
      {"unknown final byte", "\x1B[?7h", 1, 4, 7, {{1, "?7h "}}},
      {"ten parameters then digits run on", "\x1B[1;1;1;1;1;1;1;1;1;1;31;2m", 1, 1, 0x0F},
      {"eleventh parameter reaches the limit", "\x1B[1;1;1;1;1;1;1;1;1;1;20;00m", 1, 3, 7, {{1, "0m"}}},
  });
}

TEST_F(InterpreterTest, MusicIsSwallowed) {
  CheckAll({
      {"music text hidden", "a\x1B[MFT120L4CDE\x0E" "b", 1, 3, 7, {{1, "ab "}}},
      {"M X shows X", "\x1B[MX", 1, 2, 7, {{1, "X "}}},
      {"parameters dropped", "\x1B[5MFabc\x0E", 1, 1, 7},
      {"ESC ends music and starts a sequence", "\x1B[MFabc\x1B[31mx", 1, 2, 4, {{1, "x "}}},
  });
  EXPECT_EQ(term.State, doorkit::InterpreterState::Ground);
}

TEST_F(InterpreterTest, AvatarCodes) {
  CheckAll({
      {"set attribute", "\x16\x01\x1F", 1, 1, 0x1F},
      {"blink on", "\x16\x02", 1, 1, 0x87},
      {"cursor position is a screen position", "\x16\x08\x05\x0A", 5, 10, 7},
      {"position clamped", "\x16\x08\x63\x63", 24, 80, 7},
      {"up down left right", "\x16\x08\x05\x05\x16\x03\x16\x03\x16\x04\x16\x05\x16\x06\x16\x06", 4, 6, 7},
      {"moves stop at the edges", "\x16\x03\x16\x05", 1, 1, 7},
      {"clear to end of line", "abcd\x16\x08\x01\x02\x16\x07", 1, 2, 7, {{1, "a   "}}},
      {"delete character", "abcd\x16\x08\x01\x02\x16\x0E", 1, 2, 7, {{1, "acd "}}},
      {"insert mode", "abcd\x16\x08\x01\x02\x16\x09XY", 1, 4, 7, {{1, "aXYbcd "}}},
      {"a command ends insert mode", "abcd\x16\x08\x01\x02\x16\x09X\x16\x06Y", 1, 5, 7, {{1, "aXbYd "}}},
      {"unknown command shown", "\x16\x0F", 1, 2, 7, {{1, "\x0F "}}},
      {"repeat character wraps", "\x19-\x50" "a", 2, 2, 7, {{1, std::string(80, '-')}, {2, "a "}}},
      {"repeat character glyph", "\x19\x0D\x03", 1, 4, 7, {{1, "\r\r\r "}}},
      {"repeat pattern", "\x16\x19\x03xyz\x02", 1, 7, 7, {{1, "xyzxyz "}}},
      {"pattern carries codes", "\x16\x19\x07\x1B[31mab\x02", 1, 5, 4, {{1, "abab "}}},
      {"nested repeat", "\x16\x19\x07" "a\x16\x19\x01" "b\x03" "c\x02", 1, 11, 7, {{1, "abbbcabbbc "}}},
      {"arguments take ESC", "\x16\x01\x1B" "x", 1, 2, 0x1B, {{1, "x "}}},
      {"ESC abandons a command", "\x16\x1B[31mx", 1, 2, 4, {{1, "x "}}},
      {"without AVATAR ^V is a glyph", "\x16\x01", 1, 3, 7, {{1, "\x16\x01 "}}, false},
      {"without AVATAR ^Y is a glyph", "\x19x\x05", 1, 4, 7, {{1, "\x19x\x05 "}}, false},
  });
}

TEST_F(InterpreterTest, AvatarAreas) {
  Write("\x19#\xFF\x19#\xFF\x19#\xFF\x19#\xFF\x19#\xFF\x19#\xFF\x19#\xFF\x19#\xA0");  // # over the window
  Write("\x16\x08\x03\x03\x16\x0D\x4F*\x02\x03");  // fill 2 x 3 of * in 0x4F at row 3, column 3
  EXPECT_EQ(fake.Row(3).substr(0, 7), "##***##");
  EXPECT_EQ(fake.Row(4).substr(0, 7), "##***##");
  EXPECT_EQ(fake.Row(5).substr(0, 7), "#######");
  EXPECT_EQ(fake.AttrAt(4, 5), 0x4F);
  ExpectCursor(3, 3);

  // Clear area: from the cursor to the far corner, both included, in the
  // current attribute, whatever the attribute byte says.
  Write("\x1B[44m\x16\x08\x0A\x0A\x16\x0C\x4F\x01\x02");
  EXPECT_EQ(fake.Row(10).substr(8, 5), "#   #");
  EXPECT_EQ(fake.Row(11).substr(8, 5), "#   #");
  EXPECT_EQ(fake.Row(12).substr(8, 5), "#####");
  EXPECT_EQ(fake.AttrAt(11, 12), 0x17);
  ExpectCursor(10, 10);

  // Scroll area up one line: rows 20-22, columns 1-2, after writing markers.
  Write("\x16\x08\x14\x01" "A\x16\x08\x15\x01" "B\x16\x08\x16\x01" "C");
  Write("\x16\x0A\x01\x14\x01\x16\x02");
  EXPECT_EQ(fake.Row(20).substr(0, 3), "B##");
  EXPECT_EQ(fake.Row(21).substr(0, 3), "C##");
  EXPECT_EQ(fake.Row(22).substr(0, 3), "  #");
  // Down, with corners past the window pulled to its edges (rows 23-24).
  Write("\x16\x08\x17\x01" "D\x16\x0B\x01\x17\x01\x63\x01");
  EXPECT_EQ(fake.Row(23)[0], ' ');
  EXPECT_EQ(fake.Row(24)[0], 'D');
  EXPECT_EQ(fake.Row(25)[0], ' ');
  // 0 lines blanks the whole area.
  Write("\x16\x0A\x00\x01\x01\x02\x02"s);
  EXPECT_EQ(fake.Row(1).substr(0, 3), "  #");
  EXPECT_EQ(fake.Row(2).substr(0, 3), "  #");
}

TEST_F(InterpreterTest, PatternOfLengthZeroEndsTheCode) {
  Check({"count shown as text", "\x16\x19\x00" "[5Cx"s, 1, 5, 7, {{1, "[5Cx "}}});
  Check({"count byte 25 starts nothing", "\x16\x19\x00\x19-\x02"s, 1, 3, 7, {{1, "-- "}}});
}

TEST_F(InterpreterTest, NestedRepeatRunningPastThePatternIsDropped) {
  CheckAll({
      {"no length byte", "\x16\x19\x03" "a\x16\x19\x02", 1, 3, 7, {{1, "aa "}}},
      {"short sub-pattern", "\x16\x19\x05" "a\x16\x19\x03" "b\x02", 1, 3, 7, {{1, "aa "}}},
      {"no count byte", "\x16\x19\x06" "a\x16\x19\x02" "bc\x02", 1, 3, 7, {{1, "aa "}}},
      {"ESC before it", "\x16\x19\x06\x1B\x16\x19\x01" "x\x02\x01", 1, 3, 7, {{1, "xx "}}},
      {"22 alone is a command", "\x16\x19\x03" "a\x16\x06\x02", 1, 5, 7, {{1, "a a "}}},
  });
  // The caller's pattern is left as it was.
  std::string pattern = "\x16\x19\x01" "ab";
  doorkit::AvatarRepeatPattern(screen, term, pattern, 1);
  EXPECT_EQ(pattern, "\x16\x19\x01" "ab");
}

TEST_F(InterpreterTest, RewrittenPatternIsCappedAt65536Bytes) {
  // 255 x 255 x, 255 y, 255 z, A, B: the 65,536th byte is A, and B is
  // dropped.
  // The walk is given more budget than its code's bytes bring.
  std::string body = "\x16\x19\x05\x16\x19\x01x\xFF\xFF"
                     "\x16\x19\x01y\xFF\x16\x19\x01z\xFF" "AB";
  term.WalkBudget = int64_t{1} << 25;
  doorkit::AvatarRepeatPattern(screen, term, body, 1);
  ExpectCursor(24, 17);
  EXPECT_EQ(fake.Row(24).substr(0, 17), std::string(15, 'z') + "A ");
  EXPECT_EQ(fake.Row(21), std::string(80, 'z'));
  EXPECT_EQ(fake.Row(17), std::string(65, 'x') + std::string(15, 'y'));
}

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

TEST_F(InterpreterTest, WorkCountsEveryByteAndCell) {
  // Units for the last text of each case: one a byte interpreted, one a
  // cell written, cleared, moved or scrolled (the window is 80 x 24).
  struct WorkCase {
    const char* name;
    std::string before, text;
    int64_t units;
  };
  const WorkCase cases[] = {
      {"glyphs", "", "abc", 6},
      {"line end", "", "\r\n", 2},
      {"backspace", "ab", "\b", 2},
      {"colour and cursor", "", "\x1B[1;31m\x1B[5;5H", 13},
      {"form feed", "", "\f", 1 + 1920},
      {"clear screen", "", "\x1B[2J", 4 + 1920},
      {"clear to end of line", "\x1B[1;71H", "\x1B[K", 3 + 10},
      {"line feed scrolls", "\x1B[24;1H", "\n", 1 + 1920},
      {"last cell scrolls", "\x1B[24;80H", "x", 2 + 1920},
      {"insert mode shifts", "\x16\x09", "X", 2 + 79},
      {"delete character", "", "\x16\x0E", 2 + 80},
      {"AVATAR clear to end of line", "", "\x16\x07", 2 + 80},
      {"repeat character", "", "\x19x\x50", 3 + 80},
      {"repeat character scrolls", "\x1B[24;1H", "\x19x\x51", 3 + 81 + 1920},
      {"fill area", "", "\x16\x0D\x1F*\x02\x03", 6 + 6},
      {"clear area", "", "\x16\x0C\x07\x01\x02", 5 + 6},
      {"scroll area", "", "\x16\x0A\x01\x01\x01\x03\x02", 7 + 6},
      {"walk", "", "\x16\x19\x02" "ab\x03", 6 + 6 + 6},
      {"nested repeat", "", "\x16\x19\x05\x16\x19\x01" "b\x03\x01", 9 + 4 + 3 + 3},
  };
  for (const WorkCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Write(c.before);
    int64_t before = screen.Work;
    Write(c.text);
    EXPECT_EQ(screen.Work - before, c.units);
  }
}

TEST_F(InterpreterTest, WalksEndWhenTheBudgetIsSpent) {
  // A walk hands on no byte once the screen's work has reached the limit:
  // the form feed (1,921 units) is handed on, the A after it is not.
  term.WalkBudget = 1921;
  doorkit::AvatarRepeatPattern(screen, term, "\fA", 1000);
  ExpectCursor(1, 1);
  term.WalkBudget = 1922;
  doorkit::AvatarRepeatPattern(screen, term, "\fA", 1000);
  ExpectCursor(1, 2);

  // A code's walk may spend the budget in hand and what its bytes bring,
  // and no more: this one would rewrite its front for ever.
  const std::string forever = "\x16\x19\x07\x16\x19\x03\x16\x19\x03\x16\x01";
  SetUp();
  term.WalkBudget = 0;
  int64_t before = screen.Work;
  Write(forever);
  EXPECT_GE(screen.Work - before, 10 * doorkit::WalkPerByte);
  EXPECT_LE(screen.Work - before, 11 * (doorkit::WalkPerByte + 1) + doorkit::DearestStep);
  EXPECT_LE(term.WalkBudget, 0);
  // What is not spent is kept, up to the carry a screen starts with.
  const int64_t owed = term.WalkBudget;
  Write(std::string(100, 'x'));
  EXPECT_EQ(term.WalkBudget, owed + 100 * doorkit::WalkPerByte);
  Write(std::string(doorkit::WalkKept / doorkit::WalkPerByte, 'x'));
  EXPECT_EQ(term.WalkBudget, doorkit::WalkKept);
}

TEST_F(InterpreterTest, WalksOfControlBodiesSpendTheirBudgetAsBefore) {
  // Patterns whose body ends in ^V, so that every pass from the second
  // starts a walk of its own (255 backspaces, tabs, saves of the cursor),
  // over a row of text, on a new screen and on one whose walks' budget is
  // spent, written 9 bytes a text and a byte a text: each leaves the screen
  // and spends the work it did when every walked byte went on alone.
  struct WalkCase {
    const char* name;
    std::string unit;
    bool spent;  // the walks' budget spent before
    int row, col;
    std::string row5;  // empty: not checked
    int64_t units;
  };
  const std::string backspaces = "\x16\x19\x05\x19\x01\x08\xff\x16\xff";
  const std::string tabs = "\x16\x19\x05\x19\x01\x09\xff\x16\xff";
  const std::string saves = "\x16\x19\x07\x19\x01\x1b[s\xff\x16\xff";
  const WalkCase cases[] = {
      {"backspaces", backspaces, false, 5, 1, std::string(48, ' ') + std::string(31, 'x') + " ", 284969},
      {"backspaces, budget spent", backspaces, true, 5, 1, std::string(48, ' ') + std::string(31, 'x') + " ", 23401},
      {"tabs", tabs, false, 24, 80, "", 284969},
      {"tabs, budget spent", tabs, true, 24, 80, "", 23401},
      {"cursor saves", saves, false, 24, 24, "", 290583},
      {"cursor saves, budget spent", saves, true, 24, 53, "", 28601},
  };
  for (const WalkCase& c : cases) {
    for (size_t chunk : {size_t{9}, size_t{1}}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(chunk) + " bytes a text");
      SetUp();
      Write("\x1B[5;1H" + std::string(79, 'x') + "\x1B[5;40H");
      if (c.spent) term.WalkBudget = 0;
      std::string text;
      for (int i = 0; i < 40; ++i) text += c.unit;
      const int64_t before = screen.Work;
      for (size_t at = 0; at < text.size(); at += chunk) Write(text.substr(at, chunk));
      ExpectCursor(c.row, c.col);
      if (!c.row5.empty()) {
        EXPECT_EQ(fake.Row(5), c.row5);
      }
      EXPECT_EQ(screen.Work - before, c.units);
    }
  }
}

TEST_F(InterpreterTest, SlowInputsCostWorkInProportionToTheirLength) {
  // Nested walks of clear-to-end-of-line, typed into a field a byte at a
  // time; a field and a screen file of them; a pattern that rewrites its
  // front for ever; a walk of form feeds and one of repeats that scroll.
  const std::string typed = FromHex("1619" "0a16" "1906" "1619" "0216" "07ff" "80ff");
  auto times = [](const std::string& text, size_t n) {
    std::string all;
    while (all.size() < n) all += text;
    return all;
  };
  struct SlowCase {
    const char* name;
    std::string text;
    size_t chunk;  // bytes a write
  };
  const SlowCase cases[] = {
      {"typed codes", typed, 1},
      {"a field of typed codes", times(typed, 70), 1},
      {"a screen file of codes", times(typed, 4096), 4096},
      {"front rewritten for ever", times("\x16\x19\x07\x16\x19\x03\x16\x19\x03\x16\x01", 2000), 256},
      {"form feeds walked", times("\x16\x19\x05\x16\x19\x01\f\xFF\xFF", 900), 9},
      {"scrolling repeats walked", times("\x1B[24;80H\x16\x19\x03\x19x\xFF\xFF", 1500), 15},
  };
  for (const SlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    int64_t before = screen.Work;
    const int64_t bound = WorkBound(c.text.size());
    for (size_t at = 0; at < c.text.size(); at += c.chunk) Write(c.text.substr(at, c.chunk));
    EXPECT_LE(screen.Work - before, bound);
    Write("\x1B[0m\f\x16\x06ok");  // the interpreter is ready for more
    EXPECT_EQ(fake.Row(1).substr(0, 4), " ok ");
  }
}

// Art as AVATAR codes and as the plain text they stand for, which holds no
// walk that a budget could cut.
struct Art {
  std::string avatar, plain;
  Art operator+(const Art& more) const { return {avatar + more.avatar, plain + more.plain}; }
};
Art Text(const std::string& text) { return {text, text}; }
Art Colour(uint8_t a) { return Text("\x16\x01"s + static_cast<char>(a)); }
const Art Home = Text("\x16\x08\x01\x01");
Art Repeated(char c, int n) { return {"\x19"s + c + static_cast<char>(n), std::string(static_cast<size_t>(n), c)}; }
Art Pattern(const Art& body, int n) {
  EXPECT_LE(body.avatar.size(), 255u);
  Art art{"\x16\x19"s + static_cast<char>(body.avatar.size()) + body.avatar + static_cast<char>(n), ""};
  for (int i = 0; i < n; ++i) art.plain += body.plain;
  return art;
}

std::string ReadSourceFile(const std::string& path) {
  std::ifstream in(std::string(SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Art as boards show it: AVATAR screens of repeated characters and of
// patterns with patterns nested in them, some of the densest a few bytes
// can draw, and kitdemo's screen files. Each is drawn ten times in a row,
// as a door that shows it again and again would, beside a screen that is
// given its plain text: the walks' budget never cuts it.
TEST_F(InterpreterTest, RealArtIsDrawnWhole) {
  const Art border = Colour(0x1F) + Text("\xC9") + Repeated('\xCD', 78) + Text("\xBB");
  const Art inside = Colour(0x1B) + Text("\xBA") + Repeated('\xB0', 26) + Repeated('\xB1', 26) + Repeated('\xB2', 26) + Text("\xBA");
  const Art framed = Home + border + Pattern(inside, 20) + Colour(0x4E) + Pattern(Text("\xDF\xDC"), 40) + Colour(0x1F) +
                     Text("\xC8") + Repeated('\xCD', 78) + Text("\xBC");
  struct ArtCase {
    const char* name;
    Art art;
  };
  const ArtCase cases[] = {
      {"a framed screen", framed},
      {"the framed screen painted eight times over", Pattern(framed, 8)},
      {"a checker of patterns in a pattern", Home + Pattern(Colour(0x1E) + Pattern(Text("\xB0\xB1"), 40), 23)},
      {"a frieze of 255 motifs", Home + Pattern(Colour(0x4F) + Text("\xDF\xDC\xDF") + Colour(0x2A) + Text("\xDC"), 255)},
      {"patterns three deep", Home + Pattern(Pattern(Pattern(Text("\xB0"), 4) + Text("\xDB"), 16) + Text("\r\n"), 12)},
      {"kitdemo's ANSI screen", Text(ReadSourceFile("examples/kitdemo/files/kdscreen.ans"))},
      {"kitdemo's plain screen", Text(ReadSourceFile("examples/kitdemo/files/kdscreen.asc"))},
      {"kitdemo's lines", Text(ReadSourceFile("examples/kitdemo/files/kdlines.txt"))},
  };
  for (const ArtCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    platform::VideoMemory plainVideo;
    platform::VideoReset(plainVideo);
    doorkit::LocalScreen plain;
    plain.Video = &plainVideo;
    doorkit::Interpreter plainTerm;
    doorkit::LocalScreenInit(plain, plainTerm, 24);
    for (int show = 1; show <= 10; ++show) {
      doorkit::LocalWrite(plain, plainTerm, c.art.plain);
      Write(c.art.avatar);
      ASSERT_TRUE(fake.video.Bytes == plainVideo.Bytes) << "show " << show;
      ASSERT_EQ(screen.CursorRow, plain.CursorRow);
      ASSERT_EQ(screen.CursorCol, plain.CursorCol);
    }
  }
  // The framed screen's walks drew it all, down to its last rows.
  SetUp();
  Write(framed.avatar);
  EXPECT_EQ(fake.Row(22).substr(0, 4), "\xDF\xDC\xDF\xDC");
  EXPECT_EQ(fake.Row(23).substr(78, 2), "\xCD\xBC");
}

TEST_F(InterpreterTest, HostileInputsReturnAtOnce) {
  // The second pass completes a repeat-pattern code inside the walk.
  Write("\x16\x19\x05\x19\x05\x03\x41\x16\x03");
  EXPECT_EQ(fake.Row(1).substr(0, 12), "\x05\x05\x05" "A\x03" "A\x03" "A\x03" "AA ");
  SetUp();
  // The pattern rewrites its front for ever, showing nothing.
  Write("\x16\x19\x07\x16\x19\x03\x16\x19\x03\x16\x01");
  EXPECT_EQ(term.State, doorkit::InterpreterState::Ground);
  Write("ok");
  EXPECT_EQ(fake.Row(1).substr(0, 3), "ok ");
  ExpectCursor(1, 3);
}

// Inputs the fuzzer found, replayed as it runs them: six header bytes
// (window left, right, top, bottom, door rows, flags), then texts, each a
// length byte and its bytes.
TEST_F(InterpreterTest, FuzzerFindingsStayInTheWindow) {
  const char* findings[] = {
      // Repeat-character codes walked in a pattern: seconds of work for
      // 89 bytes before walked bytes paid for the cells they write.
      "0a1e040a17033016192d501619031602190316027800727a78092d501701091619051950161909161905195016160b50"
      "01011903787986fde9f49e9de9e82e0378797a02160b6162160d160a0102010550160b500101160b61",
      // Scrolls of a one-column window, one a glyph, inside walks.
      "0a00040a17033116192d501619037879004f0060171a6017ab0109161905190503411603091619051905034116031902"
      "010550004f00ffff7eff87e7067e190516ff787a16190279031609020e",
  };

  for (const char* hex : findings) {
    SCOPED_TRACE(hex);
    std::string input = FromHex(hex);
    SetUp();
    const int64_t workBefore = screen.Work;
    const int64_t bound = WorkBound(input.size());
    for (size_t i = 0; i < fake.video.Bytes.size(); ++i) fake.video.Bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    const auto before = fake.video.Bytes;
    auto header = [&](int i) { return static_cast<uint8_t>(input[static_cast<size_t>(i)]); };
    int left = 1 + header(0) % 80, top = 1 + header(2) % 25;
    screen.ScreenRows = 1 + header(4) % 25;
    doorkit::LocalSetWindow(screen, left, top, left + header(1) % (81 - left), top + header(3) % (26 - top));
    term.AvatarEnabled = (header(5) & 1) != 0;
    screen.MonoAdapter = (header(5) & 2) != 0;
    for (size_t at = 6; at < input.size();) {
      size_t n = static_cast<uint8_t>(input[at]);
      ++at;
      n = std::min(n, input.size() - at);
      Write(input.substr(at, n));
      at += n;
      ASSERT_GE(screen.CursorRow, screen.WindowTop);
      ASSERT_LE(screen.CursorRow, screen.WindowBottom);
      ASSERT_GE(screen.CursorCol, screen.WindowLeft);
      ASSERT_LE(screen.CursorCol, screen.WindowRight);
      ASSERT_EQ(screen.CellOffset, (screen.CursorRow - 1) * 160 + (screen.CursorCol - 1) * 2);
      for (int row = 1; row <= 25; ++row) {
        if (row >= screen.WindowTop && row <= screen.WindowBottom) continue;
        for (int i = (row - 1) * 160; i < row * 160; ++i) {
          ASSERT_EQ(fake.video.Bytes[i], before[i]) << "row " << row;
        }
      }
    }
    // They once took seconds: now their work is bounded by their length.
    EXPECT_LE(screen.Work - workBefore, bound);
  }
}

// The pattern that a walk must hold so that it hands `bytes` to the
// interpreter: an empty nested repeat between every 22 and a following 25.
std::string HandedAs(const std::string& bytes) {
  std::string pattern;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && bytes[i - 1] == '\x16' && bytes[i] == '\x19') pattern += "\x16\x19\x00\x00"s;
    pattern += bytes[i];
  }
  return pattern;
}

TEST_F(InterpreterTest, RepeatCodesInsideWalksNestEightDeep) {
  // Walk d shows the digit d, then completes the code of walk d + 1.
  std::string pattern = "N";
  for (char depth = '8'; depth >= '1'; --depth)
    pattern = HandedAs(depth + "\x16\x19"s + static_cast<char>(pattern.size()) + pattern + "\x01");
  Write("\x16\x19"s + static_cast<char>(pattern.size()) + pattern + "\x01");
  EXPECT_EQ(fake.Row(1).substr(0, 9), "12345678 ");
  EXPECT_EQ(term.State, doorkit::InterpreterState::Ground);
}

TEST_F(InterpreterTest, SplitSequenceActsAsWhole) {
  Write("\x1B[3");
  Write("1mx");
  EXPECT_EQ(fake.AttrAt(1, 1), 4);
  EXPECT_EQ(fake.Row(1).substr(0, 2), "x ");
}

struct Snapshot {
  std::array<uint8_t, platform::VideoBytes> cells;
  int row, col, attr, savedRow, savedCol;
  bool insert;
  int64_t work;
  bool operator==(const Snapshot&) const = default;
};

TEST_F(InterpreterTest, TextSplitAnywhereGivesTheSameScreen) {
  const std::string text =
      "\x1B[2J\x1B[1;33;44mTitle\x1B[0m\r\n\x1B[5;10Hat 5,10\x1B[s\x1B[;3H\x1B[7mrev\x1B[u!"
      "\x1B[MFT120L4CDE\x0Emusic gone\x1B[?7h\x1Bx\x1B[2555m\x1B[3Aup\x1B[12Cfar\x1B[K"
      "\x16\x01\x1F" "attr\x16\x08\x0A\x05" "pos\x19*\x0C\x16\x19\x05" "a\x16\x19\x01" "b\x03"
      "\x02\x16\x09" "ins\x16\x06\x16\x0D\x2E+\x02\x04\x16\x0C\x00\x01\x02\x16\x0A\x01\x02\x01\x05\x50"
      "\x16\x0B\x02\x01\x01\x18\x50\x16\x0E\x16\x02\x16\x03\x16\x04\x16\x05\x16\x07\tend\b"
      "\x1B[1;1;1;1;1;1;1;1;1;1;31;2mX\x1B[24;75Hwrap around\x1B[6n\x16\x19\x00\x02\x1B[M\x1B[1989m."
      // Lines scrolling the window, more of them than it has rows, one
      // filling its row to the last column.
      "\x1B[44m\x1B[24;70Hbottom\n\rline\r\n\r\n" + std::string(79, '=') + "\r\n" + std::string(80, '#') + "\n" +
      [] {
        std::string lines;
        for (char c = 'a'; c <= 'z'; ++c) lines += std::string(1, c) + "\r\n";
        return lines;
      }() + "end"s;
  int64_t workBefore = 0;
  auto snap = [&] {
    return Snapshot{fake.video.Bytes, screen.CursorRow, screen.CursorCol, screen.Attribute,
                    screen.SavedRow, screen.SavedCol, screen.InsertMode, screen.Work - workBefore};
  };
  workBefore = screen.Work;
  Write(text);
  const Snapshot whole = snap();
  for (size_t at = 0; at <= text.size(); ++at) {
    SetUp();
    workBefore = screen.Work;
    Write(text.substr(0, at));
    Write(text.substr(at));
    ASSERT_TRUE(snap() == whole) << "split at " << at;
  }
  SetUp();
  workBefore = screen.Work;
  for (char c : text) Write(std::string(1, c));
  EXPECT_TRUE(snap() == whole) << "byte by byte";
}

}  // namespace
