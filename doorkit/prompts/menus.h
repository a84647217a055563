#pragma once
// Light-bar menus: a vertical boxed menu with hot keys, a horizontal bar
// of up to ten items, and the splitting of an item text.
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/door.h"
#include "doorkit/output/boxes.h"

namespace doorkit {

// Shows the items in a box centred across the screen from row `top`, each
// chosen by the cursor keys and Enter or by its first letter; returns the
// chosen item's number (1-based).
int DoorLightBarMenu(Door& door, std::string_view title, const std::vector<std::string>& items,
                     int normalForeground, int hotForeground, int background, int top,
                     BoxStyle frame = BoxStyle::Single, Shadow shadow = Shadow::None);
// Shows a bar of the ";"-separated options (ten at most) at the cursor,
// starting on item `initial` (item 1 when it is out of range); returns the
// chosen item's number, 0 when there are no options.
int DoorBarMenu(Door& door, std::string_view options, int initial = 1);
// Returns the pieces of text between the separators, at most `capacity` of
// them; a text ending in the separator ends in an empty piece.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator, int capacity);

}  // namespace doorkit
