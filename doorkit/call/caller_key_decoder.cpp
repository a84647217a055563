/*
 * Builds keys from the caller's bytes, fed one at a time to Take. More asks for another byte, Done
 * means this byte completed the key, and DoneBefore means the key ended without it, so the byte
 * has to be given to Take again. Key then hands over the result; called in the middle of a
 * sequence, it gives what has come so far, such as a lone Escape.
 */
#include "doorkit/call/caller_key_decoder.h"

namespace doorkit {
namespace {

constexpr uint8_t Esc = 0x1B;
constexpr int LargestNumber = 9999;

// Bytes that may stand in a sequence at all; any other byte (a control
// byte, DEL, a byte above 127) breaks it off and is read on its own.
bool InSequence(uint8_t b) { return b >= 0x20 && b <= 0x7E; }
bool FinalByte(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

CallerKeyDecoder::Step CallerKeyDecoder::Take(uint8_t b) {
  switch (state_) {
    case State::Idle:
      if (b == Esc) {
        state_ = State::Escape;
        key_ = {CallerKey::Kind::Escape};
        return Step::More;
      }
      key_ = {CallerKey::Kind::Byte, static_cast<char>(b)};
      return End(Step::Done);
    case State::Escape:
      if (b == '[' || b == 'O') {
        state_ = b == '[' ? State::Csi : State::Ss3;
        key_ = {CallerKey::Kind::Sequence};
        key_.Introducer = static_cast<char>(b);
        length_ = 0;
        inFirst_ = true;
        return Step::More;
      }
      // After ESC and then x, the Escape key is complete and x is still to be read.
      key_.Followed = true;
      return End(Step::DoneBefore);
    case State::Ss3:  // ESC O and one letter
      if (!InSequence(b)) return End(Step::DoneBefore);
      key_.Final = static_cast<char>(b);
      return End(Step::Done);
    case State::Csi:
      if (!InSequence(b)) return End(Step::DoneBefore);
      if (FinalByte(b)) {
        key_.Final = static_cast<char>(b);
        return End(Step::Done);
      }
      return Parameter(b);
  }
  return End(Step::Done);
}

CallerKeyDecoder::Step CallerKeyDecoder::Parameter(uint8_t b) {
  key_.Plain = false;
  // Only the first number is kept: ESC [ 1 ; 5 C leaves First at 1, as the semicolon clears
  // inFirst_.
  if (b >= '0' && b <= '9' && inFirst_) {
    key_.First = key_.First * 10 + (b - '0');
    if (key_.First > LargestNumber) key_.First = LargestNumber;
  } else {
    inFirst_ = false;
  }
  // A sequence that reaches the length limit ends with no Final set; bytes after it are read as
  // new keys.
  return ++length_ >= LongestSequence ? End(Step::Done) : Step::More;
}

CallerKeyDecoder::Step CallerKeyDecoder::End(Step step) {
  state_ = State::Idle;
  return step;
}

CallerKey CallerKeyDecoder::Key() {
  state_ = State::Idle;
  CallerKey key = key_;
  key_ = {};
  return key;
}

}  // namespace doorkit
