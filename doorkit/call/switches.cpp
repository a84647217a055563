#include <charconv>
#include <climits>

#include "doorkit/call/caller_stream.h"

namespace doorkit {
namespace {

struct Token {
  size_t Offset = 0;
  std::string_view Text;
};

bool IsBlank(char c) { return c == ' '; }

std::vector<Token> Tokens(std::string_view text) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) tokens.push_back({start, text.substr(start, i - start)});
  }
  return tokens;
}

enum class Name { None, Socket, Stdio, Connect, Telnet, Device, Console, Encoding };

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

struct Switch {
  Name Kind = Name::None;
  bool HasValue = false;
  std::string_view Value;
  size_t ValueOffset = 0;  // within the token
};

Switch Classify(std::string_view token) {
  Switch s;
  if (token.size() < 3 || token.substr(0, 2) != "--") return s;
  size_t eq = token.find('=');
  std::string_view name = token.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2);
  static constexpr std::pair<std::string_view, Name> Names[] = {
      {"socket", Name::Socket}, {"stdio", Name::Stdio},   {"connect", Name::Connect},
      {"telnet", Name::Telnet}, {"device", Name::Device}, {"console", Name::Console},
      {"encoding", Name::Encoding}};
  for (auto [text, kind] : Names)
    if (SameIgnoringCase(name, text)) s.Kind = kind;
  if (s.Kind != Name::None && eq != std::string_view::npos) {
    s.HasValue = true;
    s.Value = token.substr(eq + 1);
    s.ValueOffset = eq + 1;
  }
  return s;
}

// A whole decimal number in lo..hi, or -1.
int Number(std::string_view text, int lo, int hi) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi)
    return -1;
  return value;
}

// HOST:PORT, the host perhaps in brackets ("[::1]:23").
bool ReadConnect(std::string_view value, DoorSwitches& out) {
  size_t colon = value.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view host = value.substr(0, colon);
  int port = Number(value.substr(colon + 1), 1, 65535);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty() || port < 0) return false;
  out.ConnectHost = std::string(host);
  out.ConnectPort = port;
  out.Connect = true;
  return true;
}

bool ReadEncoding(std::string_view value, DoorSwitches& out) {
  static constexpr std::pair<std::string_view, CallerEncoding> Names[] = {
      {"auto", CallerEncoding::Auto}, {"utf8", CallerEncoding::Utf8},
      {"utf-8", CallerEncoding::Utf8}, {"cp437", CallerEncoding::Cp437}};
  for (auto [text, encoding] : Names) {
    if (SameIgnoringCase(value, text)) {
      out.Encoding = encoding;
      return true;
    }
  }
  return false;
}

bool Apply(const Switch& s, DoorSwitches& out) {
  switch (s.Kind) {
    case Name::Socket: {
      int fd = s.HasValue ? Number(s.Value, 0, INT_MAX) : -1;
      if (fd < 0) return false;
      out.Socket = fd;
      return true;
    }
    case Name::Connect:
      return s.HasValue && ReadConnect(s.Value, out);
    case Name::Device:
      if (!s.HasValue || s.Value.empty()) return false;
      out.Device = std::string(s.Value);
      return true;
    case Name::Stdio:
      out.Stdio = true;
      return !s.HasValue;
    case Name::Telnet:
      out.Telnet = true;
      return !s.HasValue;
    case Name::Console:
      out.Console = true;
      return !s.HasValue;
    case Name::Encoding:
      return s.HasValue && ReadEncoding(s.Value, out);
    case Name::None:
      break;
  }
  return true;  // other text is not a switch and is ignored
}

}  // namespace

DoorSwitches ParseDoorSwitches(std::string_view text) {
  DoorSwitches out;
  for (const Token& token : Tokens(text)) {
    if (!Apply(Classify(token.Text), out) && out.Invalid.empty()) out.Invalid = std::string(token.Text);
  }
  return out;
}

std::string CommandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

std::vector<TextSpan> SwitchValueSpans(std::string_view text) {
  std::vector<TextSpan> spans;
  for (const Token& token : Tokens(text)) {
    Switch s = Classify(token.Text);
    if (s.HasValue) spans.push_back({token.Offset + s.ValueOffset, s.Value.size()});
  }
  return spans;
}

}  // namespace doorkit
