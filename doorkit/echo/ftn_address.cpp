/*
 * Reads and writes ZONE:NET/NODE[.POINT] addresses and finds them in MSGID and origin lines. The
 * two finders only cut a piece out of their line; ParseFtnAddress alone decides whether it is
 * valid. The parser takes its view apart from the front, so each step starts where the last one
 * stopped.
 */
#include "doorkit/echo/ftn_address.h"

#include "doorkit/echo/ftn_address_internal.h"

namespace doorkit {
namespace {

// A decimal number to 65535 at the start of `text`, taken off it.
std::optional<uint16_t> TakeNumber(std::string_view& text) {
  size_t n = 0;
  uint32_t value = 0;
  while (n < text.size() && n < 6 && text[n] >= '0' && text[n] <= '9') value = value * 10 + (text[n++] - '0');
  // The loop stops after six digits, so value cannot overflow; a sixth digit fails even behind
  // leading zeros: "00001" gives 1, "000001" is refused.
  if (n == 0 || n == 6 || value > 65535) return std::nullopt;
  text.remove_prefix(n);
  return static_cast<uint16_t>(value);
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<FtnAddress> ParseFtnAddress(std::string_view text) {
  FtnAddress a;
  auto zone = TakeNumber(text);
  if (!zone || *zone == 0 || !TakeChar(text, ':')) return std::nullopt;
  auto net = TakeNumber(text);
  if (!net || !TakeChar(text, '/')) return std::nullopt;
  auto node = TakeNumber(text);
  if (!node) return std::nullopt;
  a.Zone = *zone, a.Net = *net, a.Node = *node;
  if (TakeChar(text, '.')) {
    auto point = TakeNumber(text);
    if (!point) return std::nullopt;
    a.Point = *point;
  }
  if (TakeChar(text, '@')) {
    if (text.empty() || text.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
    text = {};
  }
  if (!text.empty()) return std::nullopt;
  return a;
}

std::string FtnAddressText(const FtnAddress& a) {
  std::string text = std::to_string(a.Zone) + ":" + std::to_string(a.Net) + "/" + std::to_string(a.Node);
  // Point 0 means no point, so "1:2/3.0" parses and comes back as "1:2/3".
  if (a.Point != 0) text += "." + std::to_string(a.Point);
  return text;
}

std::optional<FtnAddress> MsgIdAddress(std::string_view msgid) {
  size_t start = msgid.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  msgid.remove_prefix(start);
  return ParseFtnAddress(msgid.substr(0, msgid.find(' ')));
}

std::optional<FtnAddress> OriginAddress(std::string_view origin) {
  size_t close = origin.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  // Searching back from the last ')' skips earlier brackets: "Hi (x) (1:2/3)" yields "1:2/3".
  size_t open = origin.rfind('(', close);
  if (open == std::string_view::npos) return std::nullopt;
  return ParseFtnAddress(origin.substr(open + 1, close - open - 1));
}

}  // namespace doorkit
