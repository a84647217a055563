#pragma once
// The telnet protocol over another stream. Incoming IAC IAC is the byte
// 255; other commands and subnegotiations are dropped (option requests are
// answered; see SubnegotiationFilter for where a subnegotiation ends).
// Outgoing 255 goes out as IAC IAC. The first time the stream is taken up
// it offers what puts a caller's terminal in character mode: the door
// echoes and suppresses go-ahead, both ways binary; and it asks the client
// to report its window size (NAWS), at once and whenever it changes.
//
// The answers the door owes are kept only up to MaxOwed bytes: a caller
// who asks on and takes none of them counts as gone, as one who stops
// reading the door's own output does.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/stream.h"
#include "platform/telnet_subnegotiation.h"

struct telnet_t;
union telnet_event_t;

namespace platform {

class TelnetStream final : public Stream {
 public:
  explicit TelnetStream(std::unique_ptr<Stream> inner);
  ~TelnetStream() override;
  TelnetStream(const TelnetStream&) = delete;
  TelnetStream& operator=(const TelnetStream&) = delete;

  int PollFd() const override { return gone_ ? -1 : inner_->PollFd(); }
  size_t Read(std::span<uint8_t> into) override;
  size_t Write(std::span<const uint8_t> bytes) override;
  bool WaitWritable(int timeoutMs) override;
  bool CarrierLost() override;
  bool CarrierAskedOnly() const override { return inner_->CarrierAskedOnly(); }
  void SetDtr(bool high) override { inner_->SetDtr(high); }
  void Release() override;
  void Reacquire() override;
  void SetFlowControl(int mode) override { inner_->SetFlowControl(mode); }
  ScreenSize CallerScreen() override;
  bool CallerScreenPending() const override;

  static constexpr size_t MaxOwed = 4096;
  // Raw bytes one Read takes at most when they hold no data, so a peer
  // that sends nothing but protocol cannot keep the door in one call.
  static constexpr size_t MaxReadAtOnce = 65536;

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  // Sends what the protocol queued (answers, offers, a half-sent IAC IAC);
  // true when nothing is left.
  bool Flush();
  // Queues what the protocol produced for the peer and sends what it
  // takes; more than MaxOwed left over loses the caller.
  void Owe();

  SubnegotiationFilter filter_;
  std::string passed_;     // received bytes the filter lets through
  bool gone_ = false;      // the caller left MaxOwed answers untaken

  std::unique_ptr<Stream> inner_;
  telnet_t* telnet_ = nullptr;
  bool offered_ = false;
  std::string toPeer_;     // protocol bytes not yet taken by the inner stream
  std::string encoded_;    // what the last telnet_send produced
  std::span<uint8_t> into_;  // where received data goes during a Read
  size_t got_ = 0;
};

}  // namespace platform
