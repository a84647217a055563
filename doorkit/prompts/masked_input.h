#pragma once
// A field of fixed layout typed through a mask: "9" a digit, "x" any key,
// "X" any key in upper case, "a" a letter, "A" a letter in upper case;
// every other mask character is a literal shown in the field and skipped.
#include <string>
#include <string_view>

#include "doorkit/door.h"
#include "doorkit/prompts/line_editor.h"

namespace doorkit {

// Takes a field laid out by the mask at the cursor; returns it, literals
// included, once Enter finds every input place filled. Cursor and colour
// are left as they are. Escape is ignored, or with EscapeKey::Ends leaves
// the field at once with the empty answer.
std::string DoorMaskedInput(Door& door, std::string_view mask, EscapeKey escape = EscapeKey::Ignored);

}  // namespace doorkit
