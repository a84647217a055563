// Each prompt of the kit at each terminal kind: a plain-text caller never
// gets an escape sequence or an AVATAR code, and is edited with backspaces,
// blanks and the characters already on its screen; an ANSI caller gets
// ANSI and no AVATAR; an AVATAR caller AVATAR's own moves and colours.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "doorkit/classic.h"
#include "prompts_fixture.h"

namespace {

using namespace std::string_literals;

// A caller's Left, Right, Home, End and Delete keys, as ANSI terminals send them.
const std::string Left = "\x1B[D", Right = "\x1B[C", Home = "\x1B[H", End = "\x1B[K", Del = "\x1B[3~";

class PromptsByLevelTest : public promptstest::PromptTest {
 protected:
  struct Prompt {
    const char* name;
    std::string keys;
    std::function<std::string(doorkit::Door&)> run;  // what the prompt answers
    std::string answer;
    int row;             // the row to read afterwards on the local screen
    std::string shown;   // what that row starts with, at every level
    std::vector<std::string> ansi, avatar, plain;  // texts each level must get
  };

  void Check(const Prompt& p) {
    for (int level : {0, 1, 2}) {
      OpenAt(level);
      doorkit::DoorClearScreen(door);
      TakeSent();
      fake.caller->Type(p.keys);
      EXPECT_EQ(p.run(door), p.answer) << p.name << " at level " << level;
      const std::string sent = TakeSent();
      const bool hasEscape = sent.find('\x1B') != std::string::npos;
      const bool hasAvatar = sent.find('\x16') != std::string::npos;
      if (level == 0) {
        EXPECT_FALSE(hasEscape || hasAvatar) << p.name << ": " << ::testing::PrintToString(sent);
      } else if (level == 1) {
        EXPECT_FALSE(hasAvatar) << p.name;
      } else {
        // No ANSI move or colour for an AVATAR caller.
        EXPECT_EQ(sent.find("\x1B["), std::string::npos) << p.name << ": " << ::testing::PrintToString(sent);
      }
      for (const std::string& part : level == 0 ? p.plain : level == 1 ? p.ansi : p.avatar)
        EXPECT_NE(sent.find(part), std::string::npos)
            << p.name << " at level " << level << " lacks " << ::testing::PrintToString(part)
            << " in " << ::testing::PrintToString(sent);
      EXPECT_EQ(fake.Row(p.row).substr(0, p.shown.size()), p.shown) << p.name << " at level " << level;
    }
  }
};

std::string InputLine(doorkit::Door& door) {
  std::string result;
  doorkit::DoorInputLine(door, "> ", result, 15, 1, 10);
  return result;
}

TEST_F(PromptsByLevelTest, InputLine) {
  Check({"input line, typed and edited",
         "abcd" + Left + Left + "x" + Home + Del + End + "\b" + Home + Right + "y\r",
         InputLine, "byxc", 1, "> byxc",
         {"\x1B[10D", "\x1B[1C", "\x1B[4C"},
         {"\x16\x01\x1F"s, "\x16\x08\x01\x03"s},
         {std::string(10, ' ') + std::string(10, '\b'), "xcd\b\b", "\b \b"}});
  Check({"input line, emptied by Escape", "abc\x1B" "d\r", InputLine, "d", 1, "> d   ",
         {"\x1B[10D"}, {"\x16\x08\x01\x03"s}, {"abc\b \b\b \b\b \bd"}});
}

TEST_F(PromptsByLevelTest, MaskedInput) {
  auto masked = [](doorkit::Door& door) {
    std::string result;
    doorkit::DoorMaskedInput(door, "(999) 99", result);
    return result;
  };
  // Home, then Right over the first digit; End, a digit and Backspace;
  // Left, and Left again over the literals.
  Check({"masked input", "12" + Home + Right + "7" + End + "9\b" + Left + Left + "345\r", masked,
         "(173) 45", 1, "(173) 45",
         {"\x1B[8D", "\x1B[1C"}, {"\x16\x08\x01\x01"s, "\x16\x08\x01\x03"s},
         {"(   )   \b\b\b\b\b\b\b\b(", "\b \b\b\b\b"}});
}

TEST_F(PromptsByLevelTest, BlockEditor) {
  auto edit = [](doorkit::Door& door) {
    doorkit::DoorSend(door, "\r\n");
    std::vector<std::string> lines;
    doorkit::DoorEditLines(door, lines, 2, 5, 10, 0);
    return lines[0] + "|" + lines[1];
  };
  // A wrap to the second row, then an insert inside it.
  Check({"block editor", "one two three" + Left + Left + "x\x1B", edit, "one two |thrxee", 3,
         "    thrxee",
         {"\x1B[3;5H", "\x1B[2D"}, {"\x16\x08\x03\x05"s}, {"\r\n    ", "\b\b"}});
}

TEST_F(PromptsByLevelTest, Menus) {
  auto bar = [](doorkit::Door& door) {
    int result = 0;
    doorkit::DoorBarMenu(door, "Yes;No;Maybe", 1, result);
    return std::to_string(result);
  };
  // Right twice, then Left: the second item, its brackets drawn over the
  // blanks around it; at plain text the old brackets are blanked again.
  Check({"bar menu", Right + Right + Left + "\r", bar, "2", 1, "  Yes    [No]    Maybe  ",
         {"\x1B[1;2H", "\x1B[44m"}, {"\x16\x08\x01\x02"s, "\x16\x01\x1E"s}, {"\b\b\b\b\b"}});
  auto menu = [](doorkit::Door& door) {
    int result = 0;
    doorkit::DoorLightBarMenu(door, " Menu ", {"Read", "Post", "Quit"}, 3, result, 7, 14, 1, 5, 1, 0);
    return std::to_string(result);
  };
  Check({"light-bar menu", "\x1B[B\r", menu, "2", 8, "", {"<\x1B[1D", "\x1B[5;35H"},
         {"\x16\x08\x08\x2C"s, "\x16\x08\x05\x23"s}, {}});
}

TEST_F(PromptsByLevelTest, PagePrompt) {
  auto page = [](doorkit::Door& door) {
    std::string answer;
    doorkit::DoorShowText(door, "More Y/N? ", "YN", answer, 0);
    return answer;
  };
  Check({"a shown text and its answer", "y", page, "Y", 1, "More Y/N? ", {}, {}, {}});
}

}  // namespace
