/*
 * Forwards each conversion unchanged to the platform function of the same name, so the rules live
 * there and users of this header need not include platform's.
 */
#include "doorkit/files/cp437_text.h"

#include "platform/cp437.h"
#include "platform/cp437_utf8.h"

namespace doorkit {

std::string TextLineAsCp437(std::string_view line) { return platform::TextLineAsCp437(line); }
std::string Cp437ToUtf8Line(std::string_view cp437) { return platform::Cp437ToUtf8Line(cp437); }
std::string_view WithoutCutCharacter(std::string_view text) { return platform::WithoutCutCharacter(text); }
void AppendCp437AsUtf8(uint8_t byte, std::string& out) { platform::AppendCp437AsUtf8(byte, out); }

}  // namespace doorkit
