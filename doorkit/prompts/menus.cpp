/*
 * Draws two kinds of menu and runs their key loops, and cuts a text into pieces. Both menus keep
 * the item marked on the screen apart from the item now selected, so a key changes only a number
 * and the screen is updated where the two differ. The vertical menu paints its box once and then
 * moves just the markers; the horizontal one repaints the old and the new item. Item numbers count
 * from 1, with 0 for nothing marked yet.
 */
#include "doorkit/prompts/menus.h"

#include <algorithm>

#include "doorkit/call/key_input.h"
#include "doorkit/call/watchdogs.h"
#include "doorkit/output/boxes.h"
#include "doorkit/output/output_parts_internal.h"
#include "doorkit/output/output_path.h"
#include "doorkit/output/output_path_internal.h"
#include "doorkit/prompts/text_utils.h"

namespace doorkit {
namespace {

constexpr int ScreenWidth = 80;
const std::string EnterKey = "\r";

// Item text fills columns Left + 1 to Right, the markers stand at Left - 1 and Right + 2, and the
// frame at Left - 3 and Right + 4. With a longest item of 17 characters, Left is (80 - 17) / 2 =
// 31 and Right is 48, so the frame runs from column 28 to 52.
struct LightBar {
  int Top = 1, Left = 1, Right = 1;
  int Shown = 0, Selected = 1;

  int RowOf(int item) const { return Top + item + 1; }
};

std::string Blanks(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

void SendAt(Door& door, int row, int column, std::string_view text) {
  DoorGotoXY(door, row, column);
  DoorSend(door, text);
}

// On the first call Shown is 0, whose row is the blank one above item 1, so wiping markers there
// changes nothing. The step back at the end leaves the cursor on the "<".
void MoveMarkers(Door& door, LightBar& bar) {
  if (bar.Shown == bar.Selected) return;
  SendAt(door, bar.RowOf(bar.Shown), bar.Left - 1, " ");
  SendAt(door, bar.RowOf(bar.Shown), bar.Right + 2, " ");
  SendAt(door, bar.RowOf(bar.Selected), bar.Left - 1, ">");
  SendAt(door, bar.RowOf(bar.Selected), bar.Right + 2, "<");
  DoorCursorBack(door, 1);
  bar.Shown = bar.Selected;
}

void DrawLightBar(Door& door, const LightBar& bar, std::string_view title,
                  const std::vector<std::string>& items, int count, int normal, int hot,
                  int background, int frameStyle, int shadow) {
  const int longest = bar.Right - bar.Left;
  DoorColour(door, normal, background);
  DoorBox(door, bar.Left - 3, bar.Top, bar.Right + 4, bar.Top + count + 3, static_cast<BoxStyle>(frameStyle),
          shadow != 0 ? Shadow::Cast : Shadow::None);
  // Sent after the box, as the title is written over its top edge.
  SendAt(door, bar.Top, bar.Left - 1, title);
  SendAt(door, bar.Top + 1, bar.Left - 2, Blanks(longest + 6));
  for (int i = 1; i <= count; ++i) {
    const std::string& item = items[static_cast<size_t>(i - 1)];
    SendAt(door, bar.RowOf(i), bar.Left - 2, "   ");
    DoorColour(door, hot, background);
    DoorSend(door, item.substr(0, 1));
    DoorColour(door, normal, background);
    // The min keeps substr from throwing on an empty item. The blanks bring the rows to one width:
    // with a longest item of 17, "Quit" gets 17 - 4 + 3 = 16.
    DoorSend(door, item.substr(std::min<size_t>(1, item.size())) +
                       Blanks(longest - static_cast<int>(item.size()) + 3));
  }
  SendAt(door, bar.Top + count + 2, bar.Left - 2, Blanks(longest + 6));
}

// A lone Escape or an unknown extended key reads as no key: the wait goes on.
std::string NextKey(Door& door) {
  std::string key;
  do {
    DoorWaitInput(door);
    key = DoorReadKey(door);
  } while (key.empty());
  return key;
}

struct BarItem {
  std::string Text;
  int Column = 0;  // where its "  " begins
};

// The brackets take the place of the inner blanks, so an item keeps its columns either way. The
// row is read from the cursor, which must therefore still be on the bar's line.
void ShowBarItem(Door& door, const BarItem& item, bool highlighted) {
  DoorGotoXY(door, OutputOf(door).Screen.CursorRow, item.Column + 1);
  if (!highlighted) {
    OutputOf(door).Screen.Attribute = 0;  // so the colour goes out in full
    DoorColour(door, 7, 1);
    DoorSend(door, " " + item.Text + " ");
    return;
  }
  DoorColour(door, 14, 1);
  DoorSend(door, "[");
  DoorColour(door, 15, 1);
  DoorSend(door, item.Text);
  DoorColour(door, 14, 1);
  DoorSend(door, "]");
}

}  // namespace

void DoorLightBarMenu(Door& door, std::string_view title, const std::vector<std::string>& items,
                      int count, int& result, int normalForeground, int hotForeground,
                      int background, int top, int frameStyle, int shadow) {
  const SavedColour colour = SaveColour(door);
  // Keeps the loops below within the list when count is larger than it.
  count = std::clamp(count, 0, static_cast<int>(items.size()));
  int longest = 0;
  for (int i = 0; i < count; ++i)
    longest = std::max(longest, static_cast<int>(items[static_cast<size_t>(i)].size()));
  LightBar bar;
  bar.Top = top;
  bar.Left = (ScreenWidth - longest) / 2;
  bar.Right = bar.Left + longest;
  DrawLightBar(door, bar, title, items, count, normalForeground, hotForeground, background,
               frameStyle, shadow);
  MoveMarkers(door, bar);
  for (;;) {
    std::string key = UpperText(NextKey(door));
    if (key == KeyUp || key == "8") --bar.Selected;
    else if (key == KeyDown || key == "2") ++bar.Selected;
    else if (key == KeyHome || key == "7") bar.Selected = 1;
    else if (key == KeyEnd || key == "1") bar.Selected = count;
    // Wraps at both ends: with 8 items, Up from 1 gives 0 and goes to 8, Down from 8 gives 9 and
    // goes to 1.
    if (bar.Selected < 1) bar.Selected = count;
    if (bar.Selected > count) bar.Selected = 1;
    MoveMarkers(door, bar);
    // The key is in upper case by now, so a letter finds only items that begin with its capital,
    // and the first match wins. Turning the key into Enter lets the one test below end the loop.
    for (int i = 1; i <= count; ++i) {
      if (items[static_cast<size_t>(i - 1)].substr(0, 1) == key) {
        bar.Selected = i;
        key = EnterKey;
        break;
      }
    }
    if (key == EnterKey) break;
  }
  result = bar.Selected;
  RestoreColour(door, colour);
}

void DoorBarMenu(Door& door, std::string_view options, int initial, int& result) {
  const std::vector<std::string> texts = SplitText(options, ";", 10);
  const int count = static_cast<int>(texts.size());
  if (count == 0) {
    result = 0;
    return;
  }
  std::vector<BarItem> items;
  int column = OutputOf(door).Screen.CursorCol;
  for (int i = 0; i < count; ++i) {
    const std::string& text = texts[static_cast<size_t>(i)];
    items.push_back({text, column});
    // Two blanks on each side and the gap after them make 5: a bar starting in column 7 puts "Yes"
    // there, "No" at 15 and "Maybe" at 22.
    column += static_cast<int>(text.size()) + 5;
    DoorColour(door, 7, 1);
    DoorSend(door, "  " + text + "  ");
    DoorColour(door, 7, 0);
    DoorSend(door, " ");
  }
  DoorColour(door, 15, 1);
  int selected = (initial >= 1 && initial <= count) ? initial : 1;
  int shown = 0;
  for (;;) {
    if (shown != selected) {
      if (shown != 0) ShowBarItem(door, items[static_cast<size_t>(shown - 1)], false);
      ShowBarItem(door, items[static_cast<size_t>(selected - 1)], true);
      shown = selected;
    }
    std::string key = NextKey(door);
    if (key == KeyRight || key == "6" || key == " " || key == KeyDown) selected = selected % count + 1;
    else if (key == KeyLeft || key == "4" || key == KeyUp) selected = selected == 1 ? count : selected - 1;
    else if (key == KeyHome || key == "7") selected = 1;
    else if (key == KeyEnd || key == "1") selected = count;
    else if (key == EnterKey) break;
  }
  result = selected;
}

// On entry count is the most pieces wanted, on return the number found. The list may grow but is
// not cut, so entries past count can be old ones. Once the capacity is reached the rest of the
// text is dropped: "a;b;c" with 2 gives "a" and "b".
void SplitText(std::string_view text, std::vector<std::string>& list, int& count,
               std::string_view separator) {
  const int capacity = std::max(count, 0);
  if (list.size() < static_cast<size_t>(capacity)) list.resize(static_cast<size_t>(capacity));
  int items = 0;
  size_t pos = 0;
  // An empty separator would match at every position, so the text is then kept whole as one piece.
  if (!separator.empty()) {
    for (size_t at = text.find(separator, pos); at != std::string_view::npos && items < capacity;
         at = text.find(separator, pos)) {
      list[static_cast<size_t>(items++)] = std::string(text.substr(pos, at - pos));
      pos = at + 1;
    }
  }
  if (items < capacity && !text.empty())
    list[static_cast<size_t>(items++)] = std::string(text.substr(pos));
  count = items;
}

int DoorLightBarMenu(Door& door, std::string_view title, const std::vector<std::string>& items,
                     int normalForeground, int hotForeground, int background, int top, BoxStyle frame,
                     Shadow shadow) {
  int result = 0;
  DoorLightBarMenu(door, title, items, static_cast<int>(items.size()), result, normalForeground,
                   hotForeground, background, top, static_cast<int>(frame), shadow == Shadow::Cast ? 1 : 0);
  return result;
}

int DoorBarMenu(Door& door, std::string_view options, int initial) {
  int result = 0;
  DoorBarMenu(door, options, initial, result);
  return result;
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator, int capacity) {
  std::vector<std::string> list;
  int count = capacity;
  SplitText(text, list, count, separator);
  list.resize(static_cast<size_t>(count));
  return list;
}

}  // namespace doorkit
