#pragma once
// The caller on a connected socket: one a board handed over on a
// descriptor, or one the door opened itself. The peer closing or resetting
// the connection is carrier loss; hanging up shuts the connection down.
// Releasing never closes it: the board takes the caller back.
#include <memory>
#include <string>

#include "platform/stream_fd.h"

namespace platform {

class SocketStream final : public FdStream {
 public:
  // `owned`: the door opened the connection and closes its descriptor when
  // done with it (without shutting the connection down).
  SocketStream(int fd, bool owned);
  ~SocketStream() override;
  SocketStream(const SocketStream&) = delete;
  SocketStream& operator=(const SocketStream&) = delete;

  // The socket on inherited descriptor `fd`; none when it is not a
  // connected stream socket (see SocketProblem).
  static std::unique_ptr<SocketStream> Inherit(int fd);

  size_t Read(std::span<uint8_t> into) override;
  size_t Write(std::span<const uint8_t> bytes) override;
  bool CarrierLost() override;
  void SetDtr(bool high) override;
  void Release() override {}
  void Reacquire() override {}

 private:
  bool owned_;
};

// Why descriptor `fd` cannot carry a call: "Not Open", "Is Not a Socket",
// "Is Listening, Not a Call", "Is Not a Stream Socket" (UDP and the like)
// or "Is Not Connected"; empty for a connected stream socket.
std::string SocketProblem(int fd);

}  // namespace platform
