#pragma once
// The output path inside the kit, beside output_path.h: the fixed texts
// the sends are made of, and the colour a prompt of the kit puts back when
// it is done. Not installed.
#include <string_view>

#include "doorkit/output/door_output.h"

namespace doorkit {

// The line end: CR LF.
inline constexpr std::string_view LineEnd = "\r\n";
// The rubout that erases the character left of the cursor.
inline constexpr std::string_view RuboutText = "\b \b";
// The form feed that clears a plain-text or AVATAR caller's screen.
inline constexpr std::string_view FormFeedText = "\f";
// ANSI's colour reset and bold texts.
inline constexpr std::string_view ResetText = "\x1B[0m";
inline constexpr std::string_view BoldText = "\x1B[1m";
// The clear at ANSI level homes the cursor itself: terminals of today
// clear without moving it, where ANSI.SYS and BBS terminals home.
inline constexpr std::string_view ClearText = "\x1B[0m\x1B[2J\x1B[H";

// The colour in use, for a prompt that draws in colours of its own to put
// back when it is done.
struct SavedColour {
  int Foreground = 7;
  int Background = 0;
};
// Returns the colour in use.
SavedColour SaveColour(const DoorOutput& door);
// Changes the colour back to one SaveColour returned.
void RestoreColour(DoorOutput& door, SavedColour saved);

}  // namespace doorkit
