/*
 * Turns what poll, read and write return into two facts for the streams: how many bytes moved and
 * whether the caller is gone. A transfer goes through ReadOutcome or WriteOutcome to Count, which
 * sets Lost; from then on the channel transfers nothing. InputGone finds a loss without reading
 * anything.
 */
#include "platform/stream_fd.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/stop_signal.h"

namespace platform {

short PollEvents(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  int n = poll(&p, 1, timeoutMs);
  return n > 0 ? p.revents : 0;
}

bool HungUp(short revents) {
  if (revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  return (revents & POLLRDHUP) && !(revents & POLLIN);
}

bool InputGone(int fd, short events) {
  short revents = PollEvents(fd, events, 0);
  if (!HungUp(revents)) return false;
  if (revents & (POLLERR | POLLNVAL)) return true;
  int unread = 0;
  // A hang-up with 3 bytes unread is not yet a loss; once they are read, the same poll answer is.
  // If the count cannot be had, the input counts as gone.
  return !((revents & POLLIN) && ioctl(fd, FIONREAD, &unread) == 0 && unread > 0);
}

bool SameFile(int a, int b) {
  struct stat sa {}, sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool WaitFdWritable(int fd, int timeoutMs) {
  return WaitFdOrSignal(fd, POLLOUT, timeoutMs) != 0;
}

namespace {

bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

}  // namespace

FdResult ReadOutcome(ssize_t n) {
  if (n > 0) return {static_cast<size_t>(n), false};
  // errno must still be that of the transfer, so no other call may come between the two.
  if (n < 0 && WouldBlock(errno)) return {};
  return {0, true};  // end of input, or EIO from a hung-up terminal
}

FdResult WriteOutcome(ssize_t n) {
  if (n >= 0) return {static_cast<size_t>(n), false};
  if (WouldBlock(errno)) return {};
  return {0, true};
}

size_t FdChannel::Read(std::span<uint8_t> into) {
  // An empty span has to stop here: a read of no bytes returns 0, which ReadOutcome would take for
  // the end of input.
  if (Lost || into.empty()) return 0;
  return Count(ReadOutcome(read(In, into.data(), into.size())));
}

size_t FdChannel::Write(std::span<const uint8_t> bytes) {
  if (Lost || bytes.empty()) return 0;
  return Count(WriteOutcome(write(Out, bytes.data(), bytes.size())));
}

}  // namespace platform
