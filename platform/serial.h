#pragma once
// The serial kit: the nine operations the door kit relies on, over the
// caller's stream. Received bytes wait in a buffer of its own; a LF or NUL
// straight after a CR is dropped, so CR, CR LF and CR NUL are one Enter.
// Sent bytes are gathered too, and leave in one write when the door
// flushes them (before it waits, hangs up or closes) or when GatherBytes
// wait: a screen reaches the caller in a few packets, not one per send.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/stream.h"

namespace platform {

class SerialKit {
 public:
  // How long a send may make no progress before the carrier counts as lost.
  static constexpr int StallMs = 30000;
  // Gathered bytes go out once this many wait.
  static constexpr size_t GatherBytes = 4096;
  // The most one read-in takes into the empty receive buffer.
  static constexpr size_t ReadInBytes = 64 * 1024;

  // The stream the next open uses, chosen before the call opens; it is
  // taken up (Reacquire) by each open and released by each close. Without
  // one, opening a port other than 0 opens nothing either. An attached
  // stream makes the call a remote one whatever port the drop file named;
  // port 0 still opens nothing, so the call opens it with a port above 0.
  void Attach(std::unique_ptr<Stream> stream);
  bool HasStream() const { return stream_ != nullptr; }
  // Shortens the send stall for tests.
  void SetStallMs(int ms) { stallMs_ = ms; }

  void SerialOpen(int port, int& irq, int dataBits, int parity, int stopBits, int32_t speed,
                  int flowControl, int useFossil);
  void SerialClose();
  void SerialPurgeInput();
  int SerialCharsWaiting();
  int SerialReadChar();
  void SerialSetCarrierWatch(int mode);
  int SerialCarrierLost();
  void SerialSetDTR(int flag);
  void SerialSend(std::string_view text);
  // Hands every gathered byte to the stream.
  void SerialFlush();

  // Descriptor that a wait blocks on for caller bytes; -1 when none.
  int PollFd() const;
  // Reads every byte the stream has ready into the receive buffer.
  void Pump();
  // Whether the receive buffer holds a byte, without reading the stream.
  bool HasReceived() const { return !received_.empty(); }
  bool IsOpen() const { return open_; }
  // True when a carrier loss shows only when asked (see Stream).
  bool CarrierAskedOnly() const { return open_ && stream_->CarrierAskedOnly(); }
  // The caller's screen as the open stream knows it (see Stream).
  ScreenSize CallerScreen() { return open_ ? stream_->CallerScreen() : ScreenSize{}; }
  bool CallerScreenPending() const { return open_ && stream_->CallerScreenPending(); }

 private:
  void Receive(uint8_t byte);
  void Deliver(std::string_view text);

  std::unique_ptr<Stream> stream_;
  std::deque<uint8_t> received_;
  std::string gathered_;
  bool open_ = false;
  bool afterCr_ = false;
  bool carrierWatch_ = false;
  bool stalled_ = false;
  int stallMs_ = StallMs;
};

}  // namespace platform
