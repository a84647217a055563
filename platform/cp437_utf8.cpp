/*
 * Converts text both ways between code page 437 and UTF-8. On the way out, a table of ready-made
 * forms, built once, serves whole blocks of terminal text, while lines for files are converted
 * byte by byte. On the way in, a decoder puts each character together from single bytes and a
 * search of the code page's upper half finds its byte; a line that fails either step is passed on
 * as it stands.
 */
#include "platform/cp437_utf8.h"

#include <array>

#include "platform/cp437.h"

namespace platform {
namespace {

// Each byte's form for a UTF-8 terminal: at most three bytes.
struct Utf8Form {
  uint8_t Length = 0;
  std::array<char, 3> Bytes{};
};

// Byte 127 and the control bytes not listed here give false and so are drawn: 7 stays a bell, 1
// becomes a glyph.
bool KeptAsIs(uint8_t b) {
  switch (b) {
    case 0: case 7: case 8: case 9: case 10: case 12: case 13: case 27: return true;
    default: return b >= 32 && b < 127;
  }
}

std::array<Utf8Form, 256> BuildForms() {
  std::array<Utf8Form, 256> forms{};
  for (int b = 0; b < 256; ++b) {
    std::string bytes;
    if (KeptAsIs(static_cast<uint8_t>(b)))
      bytes = std::string(1, static_cast<char>(b));
    else
      AppendCp437AsUtf8(static_cast<uint8_t>(b), bytes);
    forms[b].Length = static_cast<uint8_t>(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) forms[b].Bytes[i] = bytes[i];
  }
  return forms;
}

const std::array<Utf8Form, 256>& Forms() {
  static const std::array<Utf8Form, 256> forms = BuildForms();
  return forms;
}

}  // namespace

bool Cp437ToUtf8Text(std::string_view cp437, std::string& out) {
  size_t first = 0;
  while (first < cp437.size() && KeptAsIs(static_cast<uint8_t>(cp437[first]))) ++first;
  if (first == cp437.size()) return false;
  const auto& forms = Forms();
  // Room for the worst case, three bytes for each byte after the plain start, so the loop needs no
  // bounds checks; the last resize trims it.
  out.resize(first + (cp437.size() - first) * 3);
  char* to = out.data();
  cp437.copy(to, first);
  to += first;
  for (size_t i = first; i < cp437.size(); ++i) {
    const Utf8Form& f = forms[static_cast<uint8_t>(cp437[i])];
    // All three bytes are stored whatever the length, which spares a branch; the next form or the
    // trim discards the surplus.
    to[0] = f.Bytes[0];
    to[1] = f.Bytes[1];
    to[2] = f.Bytes[2];
    to += f.Length;
  }
  out.resize(static_cast<size_t>(to - out.data()));
  return true;
}

int Cp437HighByte(char32_t code) {
  if (code < 0x80) return -1;
  for (int b = 128; b < 256; ++b) {
    if (Cp437ToUnicode(static_cast<uint8_t>(b)) == code) return b;
  }
  return -1;
}

int32_t Utf8Decoder::Take(uint8_t byte) {
  // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
  if (need_ > 0 && (byte & 0xC0) == 0x80) {
    code_ = (code_ << 6) | (byte & 0x3F);
    if (--need_ > 0) return None;
    // E0 80 80 adds up to 0, below the 0x800 that three bytes must reach, and is refused.
    bool valid = code_ >= least_ && code_ <= 0x10FFFF && !(code_ >= 0xD800 && code_ <= 0xDFFF);
    return valid ? static_cast<int32_t>(code_) : None;
  }
  need_ = 0;  // whatever was under way is broken off
  if (byte < 0x80) return byte;
  if (byte >= 0xC2 && byte <= 0xDF) {
    code_ = byte & 0x1F, need_ = 1, least_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    code_ = byte & 0x0F, need_ = 2, least_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    code_ = byte & 0x07, need_ = 3, least_ = 0x10000;
  }
  return None;  // a lead byte, or a byte with no place: dropped
}

bool Utf8LineToCp437(std::string_view line, std::string& out) {
  std::string cp437;
  bool high = false;
  for (size_t i = 0; i < line.size();) {
    Utf8Decoder decoder;
    int32_t code = Utf8Decoder::None;
    // One character: its lead byte and as many continuation bytes as it
    // asks for, or the line is not UTF-8.
    do {
      code = decoder.Take(static_cast<uint8_t>(line[i++]));
    } while (code == Utf8Decoder::None && decoder.Pending() && i < line.size() &&
             (static_cast<uint8_t>(line[i]) & 0xC0) == 0x80);
    if (code == Utf8Decoder::None) return false;
    if (code < 0x80) {
      cp437 += static_cast<char>(code);
      continue;
    }
    int mapped = Cp437HighByte(static_cast<char32_t>(code));
    if (mapped < 0) return false;
    cp437 += static_cast<char>(mapped);
    high = true;
  }
  // A line of plain ASCII reads the same in both encodings, so it needs no conversion.
  if (!high) return false;
  out = std::move(cp437);
  return true;
}

std::string TextLineAsCp437(std::string_view line) {
  std::string cp437;
  if (Utf8LineToCp437(line, cp437)) return cp437;
  return std::string(line);
}

std::string Cp437ToUtf8Line(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    if (static_cast<uint8_t>(c) < 0x80)
      out += c;
    else
      AppendCp437AsUtf8(static_cast<uint8_t>(c), out);
  }
  return out;
}

std::string_view WithoutCutCharacter(std::string_view text) {
  // After the loop, `lead` is one past the lead byte. For 'a' E2 82 it stops at 2: E2 asks for 3
  // bytes, 2 are there, and "a" is left.
  size_t lead = text.size();
  while (lead > 0 && text.size() - lead < 4 && (static_cast<uint8_t>(text[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return text;
  auto b = static_cast<uint8_t>(text[lead - 1]);
  size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  size_t have = text.size() - lead + 1;
  return length > have ? text.substr(0, lead - 1) : text;
}

}  // namespace platform
