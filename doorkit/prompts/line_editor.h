#pragma once
// One-line input field and the multi-line block editor.
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/door.h"

namespace doorkit {

// Whether an input field keeps the letters as typed or makes them capitals.
enum class LetterCase { AsTyped, Upper };
// Whether Escape ends the block editor or is ignored there.
enum class EscapeKey { Ends, Ignored };

// Sends the prompt, then takes a line of up to `length` characters in a
// field of that width in the colours given; returns the line when Enter ends it.
std::string DoorInputLine(Door& door, std::string_view prompt, int foreground, int background,
                          int length, LetterCase letters = LetterCase::AsTyped);
// Takes up to maximumLines lines of `width` characters from the cursor's
// row at `column`, wrapping words; returns them (one entry a line, unused
// ones empty) when the last line is full, or at Escape unless it is ignored.
std::vector<std::string> DoorEditLines(Door& door, int maximumLines, int column, int width,
                                       EscapeKey escape = EscapeKey::Ends);

}  // namespace doorkit
