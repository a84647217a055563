#pragma once
// One-line input field and the multi-line block editor.
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/door.h"

namespace doorkit {

void DoorInputLine(Door& door, std::string_view prompt, std::string& result, int foreground,
                   int background, int maximum);
void DoorEditLines(Door& door, std::vector<std::string>& lines, int maximumLines, int column,
                   int width, int escapeIgnored);

}  // namespace doorkit
