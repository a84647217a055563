/*
 * Reads a number from the front of a text in one pass, ending at the first character that does not
 * fit.
 */
#include "doorkit/call/text_number.h"

#include <cctype>

namespace doorkit {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int32_t TextNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  uint32_t value = 0;
  if (i + 1 < text.size() && text[i] == '&' && std::isalpha(static_cast<unsigned char>(text[i + 1]))) {
    // Skips the "&" and its letter, whichever it is: "&H1F" gives 31.
    for (i += 2; i < text.size() && HexDigit(text[i]) >= 0; ++i) value = value * 16 + HexDigit(text[i]);
    return static_cast<int32_t>(value);
  }
  bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  // Negating while unsigned keeps the lowest int32_t value free of signed overflow.
  return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace doorkit
