#pragma once
// Code page 437 text and UTF-8, for callers whose terminals speak UTF-8
// and for wall lines a sysop's editor wrote: the door keeps CP437 inside
// and converts only where text meets such a terminal or file.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The UTF-8 form of `cp437` for a terminal of today, written into `out`
// (its capacity is kept from call to call, so a steady stream of sends
// allocates nothing). Printable ASCII and the bytes a terminal acts on
// (NUL, bell, backspace, tab, line feed, form feed, carriage return,
// escape) stay as they are; every other byte becomes its glyph, as a BBS
// terminal shows it. False, with `out` untouched, when no byte needs it.
bool Cp437ToUtf8Text(std::string_view cp437, std::string& out);

// The CP437 byte (128 to 255) of a character outside ASCII; -1 when code
// page 437 has none. The glyphs of the control bytes are not mapped back,
// so a typed character can never become a control byte.
int Cp437HighByte(char32_t code);

// Decodes UTF-8 one byte at a time, so a character split across reads is
// put together. Overlong forms, surrogates and bytes out of place are
// dropped; a byte that breaks a sequence starts afresh.
class Utf8Decoder {
 public:
  static constexpr int32_t None = -1;
  // The character that `byte` completes, or None.
  int32_t Take(uint8_t byte);
  void Reset() { need_ = 0; }
  // Whether a character is under way.
  bool Pending() const { return need_ > 0; }

 private:
  char32_t code_ = 0;
  char32_t least_ = 0;  // the smallest code the sequence may give
  int need_ = 0;        // continuation bytes still to come
};

// A line of valid UTF-8 that holds characters above 127, every one of
// them in code page 437, as CP437 into `out`; false for any other line.
bool Utf8LineToCp437(std::string_view line, std::string& out);

// The one rule for lines of text files that DOS-era editors and boards
// wrote in CP437 and today's write in UTF-8 (the wall, drop files): a line
// Utf8LineToCp437 takes is those CP437 characters, any other line is CP437
// already.
std::string TextLineAsCp437(std::string_view line);

// A line of CP437 characters as a text file stores it in UTF-8: bytes
// below 128 as they are (so control bytes stay what they were), every
// other byte its glyph. TextLineAsCp437 reads it back unchanged.
std::string Cp437ToUtf8Line(std::string_view cp437);

// `text` without a UTF-8 character cut short at its end (a lead byte and
// fewer continuation bytes than it asks for), as a limit on bytes leaves it.
std::string_view WithoutCutCharacter(std::string_view text);

}  // namespace platform
