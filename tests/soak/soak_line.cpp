/*
 * Carries bytes between a door and a simulated caller's screen. Pump reads what has arrived,
 * Receive separates telnet commands from screen data, and Answer queues replies that Pump sends
 * together with the screen's own. Send and WaitUntil both run Pump while they wait, so output is
 * taken in even during a blocked write. Reading relies on a non-blocking descriptor.
 */
#include "soak/soak_line.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace soak {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned char Iac = 255, Dont = 254, Do = 253, Wont = 252, Will = 251, Sb = 250, Se = 240;
constexpr unsigned char Binary = 0, Echo = 1, Sga = 3;

// Never negative, because poll takes a negative timeout as no limit.
int MsLeft(Clock::time_point until) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

CallerLine::CallerLine(int fd) : fd_(fd) {}

CallerLine::~CallerLine() {
  if (fd_ >= 0) close(fd_);
}

bool CallerLine::Send(std::string_view bytes, int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!bytes.empty()) {
    ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      if (MsLeft(until) == 0) return false;
      Pump(5);  // take what the door sends meanwhile, so neither side stalls
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool CallerLine::WaitUntil(const std::function<bool()>& done, int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  // The condition is tested before closed_, so a screen that was complete when the door hung up
  // still counts.
  while (!done()) {
    if (closed_ || MsLeft(until) == 0) return false;
    // Short slices let conditions that depend on no input, such as the door's exit, be noticed.
    Pump(std::min(20, MsLeft(until)));
  }
  return true;
}

void CallerLine::Pump(int ms) {
  pollfd p{fd_, POLLIN, 0};
  if (closed_ || poll(&p, 1, ms) <= 0) return;
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      Receive(std::string_view(buf, static_cast<size_t>(n)));
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) closed_ = true;
    break;
  }
  std::string out = answers_ + screen_.TakeReplies();
  // Cleared before sending, since Send may call Pump again and would repeat the answers.
  answers_.clear();
  if (!out.empty()) Send(out, 5000);
}

// The state lives in the object, so a command split between two reads is still recognised.
void CallerLine::Receive(std::string_view bytes) {
  std::string data;
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::Data:
        if (b == Iac)
          state_ = State::Iac;
        else
          data += ch;
        break;
      case State::Iac:
        // A doubled 255 stands for one data byte of 255.
        if (b == Iac) data += ch;
        verb_ = b;
        state_ = b == Sb ? State::Sub : b >= Will && b <= Dont ? State::Verb : State::Data;
        break;
      case State::Verb:
        Answer(verb_, b);
        state_ = State::Data;
        break;
      case State::Sub:
        if (b == Iac) state_ = State::SubIac;
        break;
      case State::SubIac:
        state_ = b == Se ? State::Data : State::Sub;
        break;
    }
  }
  screen_.FeedCp437(data);
}

// A client that takes character mode: it agrees to the door's echo,
// suppressed go-ahead and binary, and refuses anything else.
void CallerLine::Answer(unsigned char verb, unsigned char option) {
  bool known = option == Binary || option == Echo || option == Sga;
  unsigned char reply = 0;
  if (verb == Will) reply = known ? Do : Dont;
  // Echo is accepted from the door but refused for this side: WILL ECHO (255 251 1) gets 255 253
  // 1, DO ECHO gets 255 252 1.
  if (verb == Do) reply = known && option != Echo ? Will : Wont;
  if (reply == 0) return;  // WONT and DONT need no answer
  answers_ += static_cast<char>(Iac);
  answers_ += static_cast<char>(reply);
  answers_ += static_cast<char>(option);
}

}  // namespace soak
