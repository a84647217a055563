#include "doorkit/prompts/text_utils.h"

#include <algorithm>

#include "doorkit/call/call_parts_internal.h"
#include "platform/system.h"

namespace doorkit {

namespace {

// The CP437 letters beyond A-Z that the code page has in both cases, the
// capital first: Ç Ü É Ä Å Æ Ö Ñ. (The Greek Σ σ and Φ φ stay as they are:
// CP437 text uses Σ and φ as the signs of a sum and of the empty set.)
struct CasePair {
  unsigned char Upper, Lower;
};
constexpr CasePair Cp437Cases[] = {{0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82}, {0x8E, 0x84},
                                   {0x8F, 0x86}, {0x92, 0x91}, {0x99, 0x94}, {0xA5, 0xA4}};

}  // namespace

char UpperChar(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  for (CasePair pair : Cp437Cases)
    if (static_cast<unsigned char>(c) == pair.Lower) return static_cast<char>(pair.Upper);
  return c;
}

char LowerChar(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  for (CasePair pair : Cp437Cases)
    if (static_cast<unsigned char>(c) == pair.Upper) return static_cast<char>(pair.Lower);
  return c;
}

std::string UpperText(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), UpperChar);
  return out;
}

std::string LowerText(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), LowerChar);
  return out;
}

std::string ProperName(std::string_view text) {
  std::string out = LowerText(text);
  if (out.empty()) return out;
  out[0] = UpperChar(out[0]);
  for (size_t i = 0; i + 1 < out.size(); ++i)
    if (std::string_view("' -.").find(out[i]) != std::string_view::npos)
      out[i + 1] = UpperChar(out[i + 1]);
  return out;
}

std::string WithBackslash(std::string_view path) {
  std::string out(path);
  if (out.empty() || (out.back() != '\\' && out.back() != '/')) out += '\\';
  return out;
}

std::string ProgramDirectory(Door& door) {
  std::string path = door.Os.Sys.ProgramPath();
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LengthPrefixed(std::string_view text) {
  std::string out(1, static_cast<char>(static_cast<unsigned char>(text.size())));
  out.append(text);
  return out;
}

std::string LengthPrefixedText(std::string_view text) {
  if (text.empty()) return {};
  size_t n = static_cast<unsigned char>(text[0]);
  return std::string(text.substr(1, n));
}

int FirstCode(std::string_view text) {
  return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
}

void DoorSetBell(Door& door, int flag) {
  if (flag == 0)
    CallOf(door).Call.BellText.clear();
  else
    CallOf(door).Call.BellText.assign(1, '\x07');
}

}  // namespace doorkit
