#pragma once
// The masked field inside the kit, beside masked_input.h: how it reads its
// mask. Not installed.
#include <string_view>

namespace doorkit {

// 1 when position (1-based) of the mask is an input place; a position
// past the end counts as one.
int MaskPlace(std::string_view mask, int position);

}  // namespace doorkit
