#pragma once
// Code page 437, the PC's character set, as Unicode: every byte is a glyph,
// control bytes 1 to 31 and 127 included (the PC screen shows them so);
// byte 0 shows as a blank.
#include <cstdint>
#include <string>

namespace platform {

// The code point of the glyph of `byte`.
char32_t Cp437ToUnicode(uint8_t byte);
// The glyph of `byte` as UTF-8, appended to `out`.
void AppendCp437AsUtf8(uint8_t byte, std::string& out);

}  // namespace platform
