#pragma once
// Numbers the door's settings hold as texts.
#include <cstdint>
#include <string_view>

namespace doorkit {

// Texts read as numbers: blanks skipped, an optional "-", decimal digits
// ("&" and a letter: hexadecimal); no digits give 0.
int32_t TextNumber(std::string_view text);

}  // namespace doorkit
