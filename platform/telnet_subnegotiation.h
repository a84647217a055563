#pragma once
// Takes the subnegotiations out of received telnet bytes before the
// protocol library sees them: the door has no use for any, and the library
// never holds one open, so the two cannot disagree on where one ends.
//
// A subnegotiation ends where the library would end it: at IAC SE, or at
// IAC and any other command, which then counts (IAC SB starts the next
// one); the byte after IAC SB is its option whatever it is, IAC included.
// One that runs past MaxBytes (IAC IAC counting one) is discarded on to
// its end, or MaxTail bytes more, whichever comes first; what follows is
// data again, so a peer that never ends one costs the caller's keys no
// longer than that.
//
// One subnegotiation is read on its way out: the caller's window size
// (NAWS: width and height, two bytes each, high byte first); and the
// client's refusal to send it (WONT NAWS) is noted as it passes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/stream.h"

namespace platform {

class SubnegotiationFilter {
 public:
  static constexpr size_t MaxBytes = 256;
  static constexpr size_t MaxTail = 1024;

  // Appends to `out` what of `in` is not subnegotiation. An IAC that ends
  // `in` is held until the byte after it tells what it begins.
  void Pass(std::span<const uint8_t> in, std::string& out);
  // The last window size reported whole; 0 x 0 before one (or when the
  // client reported it does not know).
  const ScreenSize& Window() const { return window_; }
  bool WindowReported() const { return windowReported_; }
  bool WindowRefused() const { return windowRefused_; }

 private:
  enum class State { Data, Iac, Option, SubOption, Sub, SubIac, Tail, TailIac };

  // The byte after an IAC, outside a subnegotiation or ending one.
  void Command(uint8_t b, std::string& out);
  // One more byte of a subnegotiation's content.
  void Content(uint8_t b);
  // A subnegotiation ended with IAC SE.
  void Ended();

  State state_ = State::Data;
  size_t count_ = 0;  // bytes of the subnegotiation, or of its discarded tail
  std::array<uint8_t, 5> first_{};  // its option and first content bytes
  ScreenSize window_;
  uint8_t command_ = 0;  // of the option byte to come
  bool windowReported_ = false;
  bool windowRefused_ = false;
};

}  // namespace platform
