/*
 * Strips control bytes first, so blanks they hid at the ends get trimmed too.
 */
#include "app/post_text.h"

#include "app/text.h"
#include "doorkit/prompts/text_utils.h"

namespace scrawlx {

std::string WithoutControlBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Unsigned, since a signed char would put bytes 128 to 255 below 32.
    auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b != 127) out += c;
  }
  return out;
}

std::string CleanPost(std::string_view typed) {
  return std::string(Trim(doorkit::LowerText(WithoutControlBytes(typed))));
}

}  // namespace scrawlx
