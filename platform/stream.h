#pragma once
// A byte stream to the caller with a carrier: a serial device, a socket,
// standard input/output, or a fake in tests.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/screen_size.h"

namespace platform {

class Stream {
 public:
  virtual ~Stream() = default;

  // Descriptor to wait on for incoming bytes; -1 when none (or once the
  // carrier is gone, so that a dead stream never wakes a wait).
  virtual int PollFd() const = 0;
  // Reads what is available without waiting; 0 when nothing is. A closed
  // or failed stream reports the carrier lost instead.
  virtual size_t Read(std::span<uint8_t> into) = 0;
  // Writes without waiting; the number of bytes taken (0 when the stream
  // would block). A refused write reports the carrier lost.
  virtual size_t Write(std::span<const uint8_t> bytes) = 0;
  // Waits up to `timeoutMs` for room to write; false on time-out.
  virtual bool WaitWritable(int timeoutMs) = 0;
  virtual bool CarrierLost() = 0;
  // True where a lost carrier shows only when asked (a modem's carrier
  // detect line), never as a wake-up of PollFd: a wait must then ask on
  // every tick.
  virtual bool CarrierAskedOnly() const { return false; }
  // DTR low hangs up (closes the caller's connection); high again is a
  // no-op where the stream cannot be raised again.
  virtual void SetDtr(bool high) = 0;
  // Stops using the stream without ending the caller's connection, and
  // restores what opening it changed (terminal modes).
  virtual void Release() = 0;
  // Takes the stream up again after Release.
  virtual void Reacquire() = 0;
  // The flow control the next Reacquire sets where the stream has any
  // (0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both).
  virtual void SetFlowControl(int /*mode*/) {}
  // The caller's screen as the stream itself learns it (a telnet client's
  // report, a terminal's window size), newest first; 0 x 0 when it does not.
  virtual ScreenSize CallerScreen() { return {}; }
  // True while the stream has asked the caller's side for its size and
  // had no answer yet.
  virtual bool CallerScreenPending() const { return false; }
};

}  // namespace platform
