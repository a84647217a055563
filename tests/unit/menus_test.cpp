/*
 * Drives the light-bar menu, the one-line bar menu and the text splitter with typed keys on a fake
 * screen, and checks the chosen item, the drawn cells and their colours. Keys are queued before a
 * menu runs, because a menu with items returns only after a choice; checks of a half-finished menu
 * sit in After callbacks, which run while it waits for a key. Items count from 1, and the helpers
 * start the result at -1 so that a menu that stored nothing shows up. Row text is indexed from 0,
 * screen columns from 1.
 */
#include "doorkit/output/output_parts_internal.h"
#include "doorkit/prompts/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorkit/classic.h"
#include "prompts_fixture.h"

namespace {

using namespace std::string_literals;

class LightBarTest : public promptstest::PromptTest {
 protected:
  int Menu(const std::vector<std::string>& items) {
    int result = -1;
    // 7, 14 and 1 are the text colour, the hot-key colour and the background, giving attributes
    // 0x17 and 0x1E; 5 is the top row of the box.
    doorkit::DoorLightBarMenu(door, " Menu ", items, static_cast<int>(items.size()), result, 7, 14, 1,
                              5, 1, 0);
    return result;
  }
  const std::vector<std::string> rpq{"Read", "Post", "Quit"};
};

// Four-letter items make a box 12 columns wide, ten cells and two borders, so (80 - 12) / 2 = 34
// columns stay free on either side.
TEST_F(LightBarTest, LayoutOfThreeItems) {
  fake.caller->Type("\r");
  EXPECT_EQ(Menu(rpq), 1);
  EXPECT_EQ(fake.Row(5)[34], '\xDA');  // box from column 35
  EXPECT_EQ(fake.Row(5)[45], '\xBF');  // to column 46
  EXPECT_EQ(fake.Row(11)[34], '\xC0');  // rows 5 to 11
  EXPECT_EQ(fake.Row(5).substr(36, 6), " Menu ");  // title from column 37
  EXPECT_EQ(fake.Row(6).substr(35, 10), std::string(10, ' '));
  EXPECT_EQ(fake.Row(7).substr(35, 10), " > Read < ");  // R at 39, markers at 37 and 44
  EXPECT_EQ(fake.Row(8).substr(35, 10), "   Post   ");
  EXPECT_EQ(fake.Row(9).substr(35, 10), "   Quit   ");
  EXPECT_EQ(fake.Row(10).substr(35, 10), std::string(10, ' '));
  for (int row : {7, 8, 9}) {
    EXPECT_EQ(fake.AttrAt(row, 39), 0x1E) << row;  // hot key, yellow on blue
    EXPECT_EQ(fake.AttrAt(row, 40), 0x17) << row;
  }
  EXPECT_EQ(OutputOf(door).Screen.Attribute, 0x07);  // colour given back
}

TEST_F(LightBarTest, KeysMoveAndChoose) {
  const std::pair<std::string, int> cases[] = {
      {"q", 3},                 // hot key, case folded, chosen at once
      {"P", 2},
      {"\x1B[A\r", 3},          // Up on the first wraps to the last
      {"8\r", 3},               // keypad Up
      {"\x1B[B\x1B[B\x1B[B\r", 1},  // Down past the last wraps
      {"22\r", 3},
      {"\x1B[K\r", 3},          // End
      {"1\r", 3},
      {"1\x1B[H\r", 1},         // Home
      {"17\r", 1},
      {"xz!\x1B[C\r", 1},       // other keys do nothing
      {"\x1B[11~\x1B[1;2P\r", 1},  // F1 leaves no "1" (End), Shift-F1 no "P" (Post)
  };
  for (const auto& [typed, item] : cases) {
    fake.caller->Type(typed);
    // The comparison counts as 1 when the keys start with Escape, so that byte is left out of the
    // failure message.
    EXPECT_EQ(Menu(rpq), item) << typed.substr(typed[0] == '\x1B');
    // A byte left unread here would be taken as a key by the next case's menu.
    EXPECT_EQ(Pending(), "");
  }
}

TEST_F(LightBarTest, MarkersFollowTheSelection) {
  fake.caller->Type("2");
  fake.system.After(10, [this] {
    EXPECT_EQ(fake.Row(7).substr(35, 10), "   Read   ");
    EXPECT_EQ(fake.Row(8).substr(35, 10), " > Post < ");
    EXPECT_EQ(OutputOf(door).Screen.CursorCol, 44);  // on the "<"
    fake.caller->Type("\r");
  });
  EXPECT_EQ(Menu(rpq), 2);
}

// "8" is also keypad Up: the bar wraps from item 1 to item 4 before the hot key picks "8th", item
// 3. No Enter is needed.
TEST_F(LightBarTest, DigitHotKeyMovesFirstThenChooses) {
  const std::vector<std::string> items{"1st", "2nd", "8th", "Last"};
  fake.caller->Type("8");
  EXPECT_EQ(Menu(items), 3);
  // "2" moves down to item 2, then chooses the item starting with "2".
  fake.caller->Type("2");
  EXPECT_EQ(Menu(items), 2);
}

// A typed letter is folded to upper case before it is compared with an item's first character, so
// "b" is looked up as "B" and does not match "banana".
TEST_F(LightBarTest, LowerCaseItemsAreReachedOnlyByCursor) {
  const std::vector<std::string> items{"Apple", "banana"};
  fake.caller->Type("b");
  fake.system.After(10, [this] { fake.caller->Type("\x1B[B\r"); });
  EXPECT_EQ(Menu(items), 2);
}

class BarMenuTest : public promptstest::PromptTest {
 protected:
  int Bar(std::string_view options, int initial) {
    doorkit::DoorGotoXY(door, 12, 10);
    int result = -1;
    doorkit::DoorBarMenu(door, options, initial, result);
    return result;
  }
};

TEST_F(BarMenuTest, ItemsStandInTheirColumns) {
  fake.caller->Type("\r");
  EXPECT_EQ(Bar("Yes;No", 1), 1);
  EXPECT_EQ(fake.Row(12).substr(9, 15), " [Yes]    No   ");
  for (int col = 10; col <= 16; ++col) {
    // Leaves columns 10 and 16, the blanks on either side of "[Yes]", which keep the bar's colour.
    // Column 17 is the uncoloured gap before the next item.
    if (col < 11 || col > 15) {
      EXPECT_EQ(fake.AttrAt(12, col), 0x17) << col;
    }
  }
  EXPECT_EQ(fake.AttrAt(12, 11), 0x1E);  // bracket yellow
  EXPECT_EQ(fake.AttrAt(12, 12), 0x1F);  // text white
  EXPECT_EQ(fake.AttrAt(12, 17), 0x07);
  for (int col = 18; col <= 23; ++col) EXPECT_EQ(fake.AttrAt(12, col), 0x17) << col;
  EXPECT_EQ(fake.AttrAt(12, 24), 0x07);
  EXPECT_EQ(OutputOf(door).Screen.CursorCol, 16);  // after the "]"
}

TEST_F(BarMenuTest, HighlightMovesAndTheOldItemIsPutBack) {
  fake.caller->Type(" ");
  fake.system.After(10, [this] {
    EXPECT_EQ(fake.Row(12).substr(9, 15), "  Yes    [No]  ");
    // The cell that held "[" is blank again and back in the bar's colour, not the bracket's
    // yellow.
    EXPECT_EQ(fake.AttrAt(12, 11), 0x17);
    fake.caller->Type("\r");
  });
  EXPECT_EQ(Bar("Yes;No", 1), 2);
}

TEST_F(BarMenuTest, KeysMoveTheHighlight) {
  // In "1 7", End goes to item 3, the blank wraps to 1 and Home stays there. Letters are no hot
  // keys here, so "q" leaves item 1 for Enter.
  const std::pair<std::string, int> cases[] = {
      {"\x1B[C\r", 2}, {"6\r", 2},   {" \r", 2},         {"\x1B[B\r", 2},
      {"\x1B[D\r", 3}, {"4\r", 3},   {"\x1B[A\r", 3},    {"   \r", 1},
      {"1\r", 3},      {"1 7\r", 1}, {"\x1B[K\x1B[H\r", 1}, {"q\r", 1},
  };
  for (const auto& [typed, item] : cases) {
    fake.caller->Type(typed);
    EXPECT_EQ(Bar("Yes;No;Maybe", 1), item) << typed.substr(typed[0] == '\x1B');
  }
}

TEST_F(BarMenuTest, InitialOutsideTheItemsStartsOnTheFirst) {
  for (int initial : {0, -1, 4, 99}) {
    fake.caller->Type("\r");
    EXPECT_EQ(Bar("Yes;No;Maybe", initial), 1) << initial;
  }
  fake.caller->Type("\r");
  EXPECT_EQ(Bar("Yes;No;Maybe", 3), 3);
  fake.caller->Type("\r");
  // With no items the answer is 0 and no key is read, so the Enter is still pending below.
  EXPECT_EQ(Bar("", 1), 0);
  EXPECT_EQ(Pending(), "\r");
}

TEST(SplitTextTest, SplitsUpToTheCapacity) {
  struct Case {
    std::string text;
    int capacity;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"A;B;C", 2, {"A", "B"}},
      {"A;B;", 10, {"A", "B", ""}},
      {"", 10, {}},
      {"one", 10, {"one"}},
      {";", 10, {"", ""}},
      {"A;B", 0, {}},
  };
  for (const Case& c : cases) {
    // Twelve filled slots show that nothing is written past the last item: slot `count` must still
    // say "kept".
    std::vector<std::string> list(12, "kept");
    // Goes in as the capacity and comes back as the number of items found.
    int count = c.capacity;
    doorkit::SplitText(c.text, list, count, ";");
    ASSERT_EQ(count, static_cast<int>(c.items.size())) << c.text;
    for (int i = 0; i < count; ++i) EXPECT_EQ(list[static_cast<size_t>(i)], c.items[static_cast<size_t>(i)]);
    EXPECT_EQ(list[static_cast<size_t>(count)], "kept") << c.text;
  }
  // A longer separator: the scan resumes one character after its start.
  std::vector<std::string> list;
  // The list starts empty, so the call has to grow it. "::" is found at index 1 and the scan goes
  // on at 2, which leaves the second colon in ":b".
  int count = 5;
  doorkit::SplitText("a::b", list, count, "::");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(list[1], ":b");
}

}  // namespace
