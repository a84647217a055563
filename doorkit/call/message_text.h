#pragma once
// Texts from files and command lines made fit for the kit's and a door's
// messages.
#include <cstdint>
#include <string>
#include <string_view>

namespace doorkit {

// `text` without the blanks at both ends.
inline std::string_view Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// `text` with each control byte (below 32, and 127) shown as "?": a name
// taken from a file never puts a control byte on a screen or in a log.
inline std::string CleanMessage(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<uint8_t>(c) < 32 || c == 127) c = '?';
  return out;
}

}  // namespace doorkit
