#pragma once
// Turns what a terminal sends into the PC's keys: ordinary keys as one
// byte, cursor and function keys as byte 0 and the PC scan code, and a key
// sent as Escape followed by the key as that key with Alt (byte 0 and the
// PC's Alt scan code). Fed bytes with the time they arrived, so it needs no
// terminal and no clock of its own.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace platform {

class KeyDecoder {
 public:
  // An Escape with nothing after it for this long is the Escape key; an
  // unfinished sequence that stalls this long is dropped.
  static constexpr int64_t EscapeMs = 30;

  void Feed(std::string_view bytes, int64_t nowMs);
  // Settles a pending Escape or sequence once EscapeMs passed since its last byte.
  void Expire(int64_t nowMs);
  // Milliseconds until Expire would settle what is pending; -1 when nothing is.
  int64_t MsToExpiry(int64_t nowMs) const;

  bool KeyWaiting() const { return !keys_.empty(); }
  // True while the next key was typed with Alt.
  bool AltHeld() const { return !keys_.empty() && keys_.front().alt; }
  // The next key, or empty when none waits.
  std::string ReadKey();
  void Clear();

 private:
  struct Key {
    std::string bytes;
    bool alt;
  };

  void Take(uint8_t b);
  void TakeEscape(uint8_t b);
  void TakeUtf8(uint8_t b);
  void EndSequence();
  void Settle();
  void Push(std::string bytes, bool alt = false) { keys_.push_back(Key{std::move(bytes), alt}); }
  void PushScan(uint8_t scan, bool alt = false) { Push(std::string{'\0', static_cast<char>(scan)}, alt); }

  std::deque<Key> keys_;
  std::string seq_;  // an escape sequence under way, from its Escape
  std::string utf8_;  // a multi-byte character under way
  int utf8Left_ = 0;
  int64_t lastMs_ = 0;
};

// The PC's Alt scan code of a key typed with Alt, 0 when it has none.
uint8_t AltScanCode(uint8_t key);

}  // namespace platform
