#pragma once
// A field of fixed layout typed through a mask: "9" a digit, "x" any key,
// "X" any key in upper case, "a" a letter, "A" a letter in upper case;
// every other mask character is a literal shown in the field and skipped.
#include <string>
#include <string_view>

#include "doorkit/door.h"

namespace doorkit {

// 1 when position (1-based) of the mask is an input place; a position
// past the end counts as one.
int MaskPlace(std::string_view mask, int position);
// Returns once Enter finds every input place filled; result has the
// mask's length, literals included. Cursor and colour are left as they are.
void DoorMaskedInput(Door& door, std::string_view mask, std::string& result);

}  // namespace doorkit
