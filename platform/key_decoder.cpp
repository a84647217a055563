#include "platform/key_decoder.h"

#include <cctype>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/cp437_utf8.h"

namespace platform {
namespace {

constexpr uint8_t Esc = 0x1B;
constexpr size_t LongestSequence = 64;  // longer ones are swallowed, not kept

// Scan codes of the keys the terminal sends as sequences.
constexpr uint8_t ScanUp = 0x48, ScanDown = 0x50, ScanLeft = 0x4B, ScanRight = 0x4D;
constexpr uint8_t ScanHome = 0x47, ScanEnd = 0x4F, ScanInsert = 0x52, ScanDelete = 0x53;
constexpr uint8_t ScanPageUp = 0x49, ScanPageDown = 0x51, ScanF1 = 0x3B, ScanShiftTab = 0x0F;
constexpr uint8_t ScanF11 = 0x85, ScanF12 = 0x86;
// Ctrl-@ (Ctrl-2) gives byte 0 on a terminal, the PC gives it as this key.
constexpr uint8_t ScanCtrlAt = 0x03;

// The key of a final byte that CSI and SS3 forms share (A, B, ... P..S).
uint8_t CommonFinal(char final) {
  switch (final) {
    case 'A': return ScanUp;
    case 'B': return ScanDown;
    case 'C': return ScanRight;
    case 'D': return ScanLeft;
    case 'H': return ScanHome;
    case 'F': return ScanEnd;
    case 'P': return ScanF1;
    case 'Q': return ScanF1 + 1;
    case 'R': return ScanF1 + 2;
    case 'S': return ScanF1 + 3;
    default: return 0;
  }
}

// ESC [ n ~ forms (xterm, VT220, the Linux console, rxvt).
uint8_t TildeKey(int n) {
  switch (n) {
    case 1: case 7: return ScanHome;
    case 2: return ScanInsert;
    case 3: return ScanDelete;
    case 4: case 8: return ScanEnd;
    case 5: return ScanPageUp;
    case 6: return ScanPageDown;
    case 11: case 12: case 13: case 14: case 15: return static_cast<uint8_t>(ScanF1 + n - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<uint8_t>(ScanF1 + 5 + n - 17);
    case 23: return ScanF11;
    case 24: return ScanF12;
    default: return 0;
  }
}

// The key of a whole CSI sequence (from ESC), 0 when it is none we know.
uint8_t CsiKey(const std::string& seq) {
  char final = seq.back();
  std::string params = seq.substr(2, seq.size() - 3);
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return 0;  // private forms
  if (final == '~') return params.empty() ? 0 : TildeKey(std::atoi(params.c_str()));
  if (final == 'Z') return ScanShiftTab;
  return CommonFinal(final);
}

bool ParameterByte(uint8_t b) { return b >= 0x20 && b <= 0x3F; }
bool FinalByte(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

uint8_t AltScanCode(uint8_t key) {
  static constexpr char Rows[][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t RowStart[] = {0x10, 0x1E, 0x2C};
  int lower = std::tolower(key);
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; Rows[r][i]; ++i) {
      if (Rows[r][i] == lower) return static_cast<uint8_t>(RowStart[r] + i);
    }
  }
  // The digit row and the punctuation keys by their place on the keyboard,
  // shifted or not.
  static constexpr char Plain[] = "1234567890-=[];'`\\,./";
  static constexpr char Shifted[] = "!@#$%^&*()_+{}:\"~|<>?";
  static constexpr uint8_t Codes[] = {0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x80, 0x81, 0x82,
                                      0x83, 0x1A, 0x1B, 0x27, 0x28, 0x29, 0x2B, 0x33, 0x34, 0x35};
  for (int i = 0; Plain[i]; ++i) {
    if (Plain[i] == key || Shifted[i] == key) return Codes[i];
  }
  switch (key) {
    case 0x08: case 0x7F: return 0x0E;  // Backspace
    case 0x0D: return 0x1C;             // Enter
    case 0x09: return 0xA5;             // Tab
    default: return 0;
  }
}

void KeyDecoder::Feed(std::string_view bytes, int64_t nowMs) {
  Expire(nowMs);
  for (char c : bytes) Take(static_cast<uint8_t>(c));
  lastMs_ = nowMs;
}

void KeyDecoder::Expire(int64_t nowMs) {
  if (MsToExpiry(nowMs) == 0) Settle();
}

int64_t KeyDecoder::MsToExpiry(int64_t nowMs) const {
  if (seq_.empty() && utf8Left_ == 0) return -1;
  int64_t left = lastMs_ + EscapeMs - nowMs;
  return left < 0 ? 0 : left;
}

std::string KeyDecoder::ReadKey() {
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front().bytes);
  keys_.pop_front();
  return key;
}

void KeyDecoder::Clear() {
  keys_.clear();
  seq_.clear();
  utf8_.clear();
  utf8Left_ = 0;
}

void KeyDecoder::Take(uint8_t b) {
  if (!seq_.empty()) return TakeEscape(b);
  if (utf8Left_ > 0) return TakeUtf8(b);
  if (b == Esc) {
    seq_.assign(1, static_cast<char>(Esc));
  } else if (b >= 0xC2 && b <= 0xF4) {
    utf8_.assign(1, static_cast<char>(b));
    utf8Left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
  } else if (b >= 0x80) {
    // a stray continuation byte: nothing a key gives
  } else if (b == 0x7F) {
    Push("\x08");  // Backspace, as the PC sends it
  } else if (b == 0) {
    PushScan(ScanCtrlAt);
  } else {
    Push(std::string(1, static_cast<char>(b)));
  }
}

void KeyDecoder::TakeUtf8(uint8_t b) {
  if ((b & 0xC0) != 0x80) {
    utf8_.clear();
    utf8Left_ = 0;
    return Take(b);
  }
  utf8_ += static_cast<char>(b);
  if (--utf8Left_ > 0) return;
  auto u = [this](size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(utf8_[i]) & 0x3F); };
  char32_t lead = static_cast<uint8_t>(utf8_[0]);
  char32_t code = utf8_.size() == 2   ? ((lead & 0x1F) << 6) | u(1)
                  : utf8_.size() == 3 ? ((lead & 0x0F) << 12) | (u(1) << 6) | u(2)
                                      : ((lead & 0x07) << 18) | (u(1) << 12) | (u(2) << 6) | u(3);
  utf8_.clear();
  // Never a control byte: a typed arrow glyph must not become an Escape.
  int byte = Cp437HighByte(code);
  if (byte > 0) Push(std::string(1, static_cast<char>(byte)));
}

void KeyDecoder::TakeEscape(uint8_t b) {
  if (seq_.size() == 1) {
    if (b == '[' || b == 'O') {
      seq_ += static_cast<char>(b);
    } else if (b == Esc) {
      Push("\x1b");  // the first Escape had no key of its own after it
    } else {
      if (uint8_t scan = AltScanCode(b)) PushScan(scan, true);
      seq_.clear();
    }
    return;
  }
  if (seq_ == "\x1b[" && b == '[') {  // the Linux console's F1 to F5: ESC [ [ A..E
    seq_ += '[';
    return;
  }
  if (seq_ == "\x1b[[") {
    if (b >= 'A' && b <= 'E') PushScan(static_cast<uint8_t>(ScanF1 + (b - 'A')));
    return EndSequence();
  }
  if (ParameterByte(b)) {
    if (seq_.size() < LongestSequence) seq_ += static_cast<char>(b);
    return;
  }
  if (FinalByte(b)) {
    seq_ += static_cast<char>(b);
    uint8_t scan = seq_[1] == '[' ? CsiKey(seq_) : CommonFinal(static_cast<char>(b));
    if (scan) {
      PushScan(scan);
    } else if (seq_ == "\x1bOM") {
      Push("\r");  // Enter on the keypad in application mode
    }
    return EndSequence();
  }
  // A control byte breaks the sequence off: drop it, keep the byte.
  EndSequence();
  Take(b);
}

void KeyDecoder::EndSequence() { seq_.clear(); }

void KeyDecoder::Settle() {
  if (seq_ == "\x1b") {
    Push("\x1b");
  } else if (seq_.size() == 2) {  // ESC [ or ESC O and nothing more: Alt of that key
    if (uint8_t scan = AltScanCode(static_cast<uint8_t>(seq_[1]))) PushScan(scan, true);
  }
  seq_.clear();
  utf8_.clear();
  utf8Left_ = 0;
}

}  // namespace platform
