#pragma once
// What a caller's terminal sends on its own or when asked, told apart from
// what the caller types: cursor position reports (ESC [ row ; col R, also
// with "?"), device attributes (ESC [ ? ... c, ESC [ > ... c) and status
// reports (ESC [ digits n). They are no keys: the filter takes them out of
// the caller's bytes, so that no field, menu or bar sees them and they do
// not count as the caller's activity.
//
// A byte that may begin an answer (ESC, then "[", a prefix, parameters) is
// held until a byte after it tells; whoever feeds the filter releases what
// it holds once no byte waits to finish it, so a lone Escape key is never
// late. A terminal sends each answer in one write: one that reaches the
// door in pieces, apart in time, is taken as keys.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class TerminalAnswer { None, CursorReport, DeviceAttributes, DeviceStatus };

struct CursorPosition {
  int Row = 0;
  int Col = 0;
};

class AnswerFilter {
 public:
  // Bytes after the "ESC [" an answer may have; a longer run is keys.
  static constexpr size_t LongestAnswer = 32;

  // Takes one of the caller's bytes and appends to `keys` what is no part
  // of an answer, held bytes first, in order. The answer the byte ended.
  TerminalAnswer Take(uint8_t b, std::string& keys);
  bool Holding() const { return !held_.empty(); }
  // Appends the held bytes to `keys` as typed, and holds nothing.
  void Release(std::string& keys);
  // Forgets the held bytes.
  void Reset() { held_.clear(); }
  // The last cursor report's position.
  const CursorPosition& Report() const { return report_; }

 private:
  // The answer `final` ends, if the held bytes and it make one.
  TerminalAnswer Ended(uint8_t final);

  std::string held_;  // from the ESC on
  CursorPosition report_;
};

}  // namespace platform
