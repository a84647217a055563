#pragma once
// Turns the caller's bytes into keys, one byte at a time and with no clock
// of its own: an ordinary byte, the Escape key, or a whole escape sequence
// (ESC [ parameters final, ESC O letter) however the terminal spelled it.
// It says where each key ends, so no reader leaves a sequence's tail to be
// read as typing; which key a sequence stands for is each reader's mapping
// (DoorReadKey's table, the fields' editing keys), and how long to wait for
// the next byte is the reader's too.
#include <cstdint>

namespace doorkit {

struct CallerKey {
  enum class Kind : uint8_t { None, Byte, Escape, Sequence };
  Kind Type = Kind::None;
  char Byte = 0;          // Byte: the byte
  bool Followed = false;  // Escape: a byte that begins no sequence came at once; it is left unread
  char Introducer = 0;    // Sequence: '[' or 'O'
  char Final = 0;         // Sequence: its final byte; 0 when it was cut off (too long, broken, stalled)
  int First = 0;          // Sequence: its first number (ESC [ 3 ~ gives 3), 0 when none, at most 9999
  bool Plain = true;      // Sequence: no parameter or intermediate byte before its final

  bool operator==(const CallerKey&) const = default;
};

class CallerKeyDecoder {
 public:
  // Bytes a sequence may hold after its "ESC [", far more than any key
  // sends: a longer one is cut off there and what follows is typing.
  static constexpr int LongestSequence = 32;

  enum class Step : uint8_t {
    More,        // the byte is taken; the key goes on
    Done,        // the byte is taken and ends the key
    DoneBefore,  // the key ended before the byte, which is left unread
  };
  Step Take(uint8_t byte);
  // Whether only an Escape is under way: the wait for what follows it is
  // the lone Escape's, shorter than a sequence's.
  bool OnlyEscape() const { return state_ == State::Escape; }
  // The key that Take ended, or what was under way when no byte comes in
  // time (a lone Escape, a sequence cut off); the decoder starts afresh.
  CallerKey Key();

 private:
  enum class State : uint8_t { Idle, Escape, Csi, Ss3 };

  Step End(Step step);
  Step Parameter(uint8_t byte);

  State state_ = State::Idle;
  CallerKey key_;
  int length_ = 0;  // bytes after "ESC ["
  bool inFirst_ = true;
};

}  // namespace doorkit
