#pragma once
// The wall screen and the posting dialogue: the 17 lines of the wall
// centred and coloured under a banner, the question, the yah/nah bar, and
// the caller's one line after their name.
#include <string>
#include <string_view>

#include "app/app.h"
#include "doorkit/door.h"

namespace scrawlx {

inline constexpr int BannerVariants = 4;
// Longest caller's name the input line shows and the wall stores: the
// name, its brackets and " - " take the row up to the field.
inline constexpr int PostNameLimit = 73;

// Shows the wall and asks, again after every post, until the caller
// chooses "nah".
void WallDialogue(App& app, doorkit::Door& door);

// Banner `variant` (1 to 4): white, green, cyan or magenta.
std::string Banner(int variant);

// Each word of `line` with its first character bright green, its second
// green and the rest dark grey; words separated by one blank.
std::string ColourWallLine(std::string_view line);

// Reads one key and moves `selection` (1 to `count`) by it; the key read.
std::string BarKey(doorkit::Door& door, int& selection, int count);

}  // namespace scrawlx
