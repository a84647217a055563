#pragma once
// One caller's side of a telnet connection to a door: what arrives is
// stripped of telnet commands (answered as a telnet client answers them)
// and drawn on a CP437 caller's screen in libvterm, whose cursor reports
// go back to the door.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "e2e/harness.h"

namespace soak {

class CallerLine {
 public:
  explicit CallerLine(int fd);  // takes the descriptor
  ~CallerLine();
  CallerLine(const CallerLine&) = delete;
  CallerLine& operator=(const CallerLine&) = delete;

  // False when the door stopped reading for `ms` or the connection failed.
  bool Send(std::string_view bytes, int ms);
  // Pumps until `done` holds, the connection ends or `ms` pass.
  bool WaitUntil(const std::function<bool()>& done, int ms);
  // Whether the door's end has closed.
  bool Closed() const { return closed_; }
  const e2e::Screen& Screen() const { return screen_; }

 private:
  void Pump(int ms);
  void Receive(std::string_view bytes);
  void Answer(unsigned char verb, unsigned char option);

  enum class State { Data, Iac, Verb, Sub, SubIac };
  int fd_;
  bool closed_ = false;
  State state_ = State::Data;
  unsigned char verb_ = 0;
  std::string answers_;
  e2e::Screen screen_;
};

}  // namespace soak
