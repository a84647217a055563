/*
 * Cuts subnegotiations out of a received telnet byte stream and passes data and other commands on,
 * keeping the window size that a subnegotiation reports. Pass moves a state machine on by one byte
 * at a time, and its state lives in members, so a sequence may be split between calls. A
 * subnegotiation that reaches MaxBytes is given up, and the Tail states skip what follows it,
 * within MaxTail.
 */
#include "platform/telnet_subnegotiation.h"

namespace platform {
namespace {

constexpr uint8_t Iac = 255, Sb = 250, Se = 240, Will = 251, Wont = 252, Dont = 254;
constexpr uint8_t Naws = 31;

}  // namespace

void SubnegotiationFilter::Command(uint8_t b, std::string& out) {
  if (b == Sb) {
    state_ = State::SubOption;
    return;
  }
  // Pass held the IAC back until its next byte was known. An escaped 255 in the data thus goes out
  // still doubled, and only 251 to 254 wait for an option byte.
  out.push_back(static_cast<char>(Iac));
  out.push_back(static_cast<char>(b));
  command_ = b;
  state_ = b >= Will && b <= Dont ? State::Option : State::Data;
}

void SubnegotiationFilter::Content(uint8_t b) {
  state_ = State::Sub;
  // The count runs on past the array, so Ended can tell a longer subnegotiation from one that fits
  // exactly.
  if (count_ < first_.size()) first_[count_] = b;
  if (++count_ < MaxBytes) return;
  state_ = State::Tail;
  count_ = 0;
}

void SubnegotiationFilter::Ended() {
  state_ = State::Data;
  if (count_ != first_.size() || first_[0] != Naws) return;
  // Each size comes high byte first: 1, 44 is 1 * 256 + 44 = 300 columns.
  window_ = {first_[1] << 8 | first_[2], first_[3] << 8 | first_[4]};
  windowReported_ = true;
}

void SubnegotiationFilter::Pass(std::span<const uint8_t> in, std::string& out) {
  for (uint8_t b : in) {
    switch (state_) {
      case State::Data:
        if (b == Iac)
          state_ = State::Iac;
        else
          out.push_back(static_cast<char>(b));
        break;
      case State::Iac:
        Command(b, out);
        break;
      case State::Option:
        if (command_ == Wont && b == Naws) windowRefused_ = true;
        out.push_back(static_cast<char>(b));
        state_ = State::Data;
        break;
      case State::SubOption:
        count_ = 0;
        Content(b);
        break;
      case State::Sub:
        if (b == Iac)
          state_ = State::SubIac;
        else
          Content(b);
        break;
      case State::SubIac:
        // Any command other than SE or a doubled IAC abandons the subnegotiation, and Ended never
        // sees its content.
        if (b == Se)
          Ended();
        else if (b == Iac)
          Content(Iac);  // a 255 inside it
        else
          Command(b, out);
        break;
      case State::Tail:
        // An IAC that ends the tail's bytes begins a command in the data.
        if (++count_ >= MaxTail)
          state_ = b == Iac ? State::Iac : State::Data;
        else if (b == Iac)
          state_ = State::TailIac;
        break;
      case State::TailIac:
        ++count_;
        // The end of a tail does not go through Ended, so an overlong subnegotiation sets no
        // window size.
        if (b == Se)
          state_ = State::Data;
        else if (b == Iac)
          state_ = count_ >= MaxTail ? State::Data : State::Tail;
        else
          Command(b, out);
        break;
    }
  }
}

}  // namespace platform
