#include "doorkit/prompts/text_utils.h"

#include <algorithm>

namespace doorkit {

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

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
    door.Call.BellText.clear();
  else
    door.Call.BellText.assign(1, '\x07');
}

}  // namespace doorkit
