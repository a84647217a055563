/*
 * Resolves a host and tries its addresses one by one, in the resolver's order, with a non-blocking
 * connect; the first to connect becomes a SocketStream.
 */
#include "platform/stream_connect.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/stop_signal.h"

namespace platform {
namespace {

// A connected descriptor to `addr`, or -1. A stop signal ends the wait.
int ConnectOne(const addrinfo& addr, int timeoutMs) {
  int fd = socket(addr.ai_family, addr.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                  addr.ai_protocol);
  if (fd < 0) return -1;
  int rc = connect(fd, addr.ai_addr, addr.ai_addrlen);
  // The connect goes on in the background after EINPROGRESS; a time-out or stop signal gives 0
  // here, so rc stays -1 and the descriptor is closed.
  if (rc < 0 && errno == EINPROGRESS && (WaitFdUnlessStopped(fd, POLLOUT, timeoutMs) & POLLOUT)) {
    int err = 0;
    socklen_t len = sizeof err;
    // Writable only means the attempt has ended; SO_ERROR tells whether it succeeded.
    rc = (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) ? 0 : -1;
  }
  if (rc == 0) return fd;
  close(fd);
  return -1;
}

struct AddressList {
  addrinfo* Head = nullptr;
  ~AddressList() {
    if (Head) freeaddrinfo(Head);
  }
};

}  // namespace

std::unique_ptr<SocketStream> ConnectTcp(const std::string& host, int port, int timeoutMs) {
  if (port <= 0 || port > 65535) return nullptr;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  AddressList list;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list.Head) != 0) return nullptr;
  for (addrinfo* a = list.Head; a && !StopSignalled(); a = a->ai_next) {
    // The time-out counts anew for each address: three silent ones at 5000 ms take about 15
    // seconds.
    int fd = ConnectOne(*a, timeoutMs);
    if (fd >= 0) return std::make_unique<SocketStream>(fd, true);
  }
  return nullptr;
}

}  // namespace platform
