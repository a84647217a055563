#pragma once
// Light-bar menus: a vertical boxed menu with hot keys, a horizontal bar
// of up to ten items, and the splitting of an item text.
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/door.h"

namespace doorkit {

// A menu of items[0 .. count-1] in a box centred across the screen from
// row `top`; result is the chosen item's number (1-based).
void DoorLightBarMenu(Door& door, std::string_view title, const std::vector<std::string>& items,
                      int count, int& result, int normalForeground, int hotForeground,
                      int background, int top, int frameStyle, int shadow);
// A bar of the ";"-separated options at the cursor, starting on item
// `initial` (item 1 when it is out of range); result 0 when there are no
// options.
void DoorBarMenu(Door& door, std::string_view options, int initial, int& result);
// Splits text at each separator into list, at most `count` items (its
// value on entry); count returns the number of items. Entries past it are
// left as they were.
void SplitText(std::string_view text, std::vector<std::string>& list, int& count,
               std::string_view separator);

}  // namespace doorkit
