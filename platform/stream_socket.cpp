#include "platform/stream_socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/stream_fd.h"

namespace platform {

bool IsSocket(int fd) {
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

SocketStream::SocketStream(int fd, bool owned) : fd_(fd), owned_(owned) {
  // Each echo leaves at once; fails harmlessly on a local socket.
  int on = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

SocketStream::~SocketStream() {
  if (owned_) close(fd_);
}

std::unique_ptr<SocketStream> SocketStream::Inherit(int fd) {
  if (!IsSocket(fd)) return nullptr;
  return std::make_unique<SocketStream>(fd, false);
}

// MSG_DONTWAIT rather than O_NONBLOCK: the descriptor's flags are shared
// with the board that handed it over.
size_t SocketStream::Read(std::span<uint8_t> into) {
  if (lost_ || into.empty()) return 0;
  ssize_t n = recv(fd_, into.data(), into.size(), MSG_DONTWAIT);
  if (n > 0) return static_cast<size_t>(n);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
  lost_ = true;  // the peer closed or reset the connection
  return 0;
}

size_t SocketStream::Write(std::span<const uint8_t> bytes) {
  if (lost_ || bytes.empty()) return 0;
  ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (n >= 0) return static_cast<size_t>(n);
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  lost_ = true;
  return 0;
}

bool SocketStream::WaitWritable(int timeoutMs) {
  return lost_ || WaitFdWritable(fd_, timeoutMs);
}

bool SocketStream::CarrierLost() {
  if (!lost_ && HungUp(PollEvents(fd_, POLLIN | POLLRDHUP, 0))) lost_ = true;
  return lost_;
}

void SocketStream::SetDtr(bool high) {
  if (high || lost_) return;
  shutdown(fd_, SHUT_RDWR);
  lost_ = true;
}

}  // namespace platform
