/*
 * Carries a call over a connected stream socket, with recv and send in place of FdStream's read
 * and write. Inherit takes a descriptor only when SocketProblem has nothing to report. A failed
 * transfer, the poll in CarrierLost and a hang-up through SetDtr all set the same Lost flag, which
 * nothing here clears.
 */
#include "platform/stream_socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

SocketStream::SocketStream(int fd, bool owned) : FdStream(fd, fd), owned_(owned) {
  // Each echo leaves at once; fails harmlessly on a local socket.
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

SocketStream::~SocketStream() {
  if (owned_) close(io_.In);
}

std::string SocketProblem(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return "Not Open";
  if (!S_ISSOCK(st.st_mode)) return "Is Not a Socket";
  int value = 0;
  socklen_t size = sizeof value;
  // Asked before the type and the peer, since a listening TCP socket is a stream socket too and
  // would otherwise be reported as not connected.
  if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &value, &size) == 0 && value != 0)
    return "Is Listening, Not a Call";
  // getsockopt writes the length it used back into `size`, so it is set again before each call.
  size = sizeof value;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &value, &size) != 0 || value != SOCK_STREAM)
    return "Is Not a Stream Socket";
  sockaddr_storage peer{};
  size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return "Is Not Connected";
  return {};
}

std::unique_ptr<SocketStream> SocketStream::Inherit(int fd) {
  if (!SocketProblem(fd).empty()) return nullptr;
  return std::make_unique<SocketStream>(fd, false);
}

// MSG_DONTWAIT rather than O_NONBLOCK: the descriptor's flags are shared
// with the board that handed it over.
size_t SocketStream::Read(std::span<uint8_t> into) {
  if (io_.Lost || into.empty()) return 0;
  return io_.Count(ReadOutcome(recv(io_.In, into.data(), into.size(), MSG_DONTWAIT)));
}

size_t SocketStream::Write(std::span<const uint8_t> bytes) {
  if (io_.Lost || bytes.empty()) return 0;
  // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE; this way it fails
  // with EPIPE, which WriteOutcome counts as gone.
  return io_.Count(WriteOutcome(send(io_.Out, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL)));
}

bool SocketStream::CarrierLost() {
  if (!io_.Lost && InputGone(io_.In, POLLIN | POLLRDHUP)) io_.Lost = true;
  return io_.Lost;
}

void SocketStream::SetDtr(bool high) {
  if (high || io_.Lost) return;
  // Shutdown ends the connection itself, even while another process holds the socket open. The
  // descriptor stays open for the destructor or its owner to close.
  shutdown(io_.In, SHUT_RDWR);
  io_.Lost = true;
}

}  // namespace platform
