#pragma once
// The one rule for text a door keeps in CP437 and files hold in UTF-8 or
// CP437: a line that is valid UTF-8, with characters above 127 that are
// all in code page 437, is those characters; any other line is CP437
// already. Written lines are UTF-8, bytes below 128 as they are.
#include <cstdint>
#include <string>
#include <string_view>

namespace doorkit {

// The CP437 characters of a line of a text file, by the rule above.
std::string TextLineAsCp437(std::string_view line);
// A line of CP437 characters in UTF-8 as a file stores it; TextLineAsCp437
// reads it back unchanged.
std::string Cp437ToUtf8Line(std::string_view cp437);
// `text` without a UTF-8 character cut short at its end, as a limit on
// bytes may leave it.
std::string_view WithoutCutCharacter(std::string_view text);
// The glyph of the CP437 byte `byte` as UTF-8, appended to `out` (control
// bytes too, as the PC screen shows them).
void AppendCp437AsUtf8(uint8_t byte, std::string& out);

}  // namespace doorkit
