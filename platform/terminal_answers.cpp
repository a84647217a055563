/*
 * Sorts incoming bytes into keys and terminal answers, with held_ as the state between calls. Take
 * grows held_ while the bytes could still form an answer; a final byte passes it to Ended, which
 * classifies it and stores a cursor report's position through ReadPosition. A sequence that
 * matches nothing goes through Release to the keys, in its original order.
 */
#include "platform/terminal_answers.h"

#include <charconv>
#include <string_view>

namespace platform {
namespace {

constexpr uint8_t Escape = 27;

bool IsParameter(uint8_t b) { return (b >= '0' && b <= '9') || b == ';'; }
bool IsPrefix(uint8_t b) { return b == '?' || b == '>'; }

// "row;col", or "row;col;page" after a "?": the position, or none.
bool ReadPosition(std::string_view body, bool prefixed, CursorPosition& at) {
  size_t semi = body.find(';');
  if (semi == std::string_view::npos) return false;
  std::string_view rest = body.substr(semi + 1);
  size_t page = rest.find(';');
  if (page != std::string_view::npos) {
    if (!prefixed) return false;
    rest = rest.substr(0, page);
  }
  CursorPosition p;
  auto row = std::from_chars(body.data(), body.data() + semi, p.Row);
  auto col = std::from_chars(rest.data(), rest.data() + rest.size(), p.Col);
  // Each number must fill its field, so an empty or overflowing one is refused and `at` keeps its
  // earlier value; "5;10;1" after a "?" gives row 5, column 10.
  if (row.ec != std::errc{} || row.ptr != body.data() + semi) return false;
  if (col.ec != std::errc{} || col.ptr != rest.data() + rest.size()) return false;
  at = p;
  return true;
}

}  // namespace

TerminalAnswer AnswerFilter::Ended(uint8_t final) {
  // Take calls this only with ESC [ held, so two bytes can be dropped.
  std::string_view body = std::string_view(held_).substr(2);
  bool prefixed = !body.empty() && IsPrefix(static_cast<uint8_t>(body[0]));
  if (prefixed) body.remove_prefix(1);
  switch (final) {
    case 'R':
      if (body.find_first_not_of("0123456789;") == std::string_view::npos &&
          ReadPosition(body, prefixed, report_))
        return TerminalAnswer::CursorReport;
      return TerminalAnswer::None;
    case 'c':
      return prefixed ? TerminalAnswer::DeviceAttributes : TerminalAnswer::None;
    case 'n':
      return !prefixed && !body.empty() && body.find(';') == std::string_view::npos
                 ? TerminalAnswer::DeviceStatus
                 : TerminalAnswer::None;
    default:
      return TerminalAnswer::None;
  }
}

TerminalAnswer AnswerFilter::Take(uint8_t b, std::string& keys) {
  if (held_.empty()) {
    if (b == Escape)
      held_.push_back(static_cast<char>(b));
    else
      keys.push_back(static_cast<char>(b));
    return TerminalAnswer::None;
  }
  // A prefix counts towards the limit: with 32 bytes held after ESC [, a further parameter no
  // longer fits.
  bool fits = held_.size() == 1 ? b == '['
                                : (IsParameter(b) || (held_.size() == 2 && IsPrefix(b))) &&
                                      held_.size() - 2 < LongestAnswer;
  if (fits) {
    held_.push_back(static_cast<char>(b));
    return TerminalAnswer::None;
  }
  // ESC [ A ends here without an answer, so all three bytes become keys.
  if (held_.size() >= 2 && b >= 0x40 && b <= 0x7E) {
    TerminalAnswer answer = Ended(b);
    if (answer != TerminalAnswer::None) {
      held_.clear();
      return answer;
    }
    Release(keys);
    keys.push_back(static_cast<char>(b));  // a key's final byte: it begins nothing
    return TerminalAnswer::None;
  }
  Release(keys);
  // Release emptied held_, so this call goes no deeper.
  return Take(b, keys);  // an ESC begins the next one
}

void AnswerFilter::Release(std::string& keys) {
  keys += held_;
  held_.clear();
}

}  // namespace platform
