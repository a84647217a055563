#pragma once
// Trimming of blanks from the door's texts.
#include <string_view>

namespace scrawlx {

// `text` without the blanks at both ends.
inline std::string_view Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace scrawlx
