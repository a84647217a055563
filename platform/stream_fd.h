#pragma once
// Small descriptor helpers shared by the caller's streams.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/stream.h"

namespace platform {

// What poll() reports for `fd` within `timeoutMs` (0: at once); 0 when
// nothing, or when the wait was cut short by a signal.
short PollEvents(int fd, short events, int timeoutMs);

// True when poll's answer means the other end is gone: a hang-up or an
// error, or the peer's end of input with nothing left to read.
bool HungUp(short revents);

// True when `fd`'s other end is gone (polled for `events` at once) and no
// byte it sent is left unread: bytes that came before a hang-up are the
// caller's last keys, and are read before the carrier counts as lost.
bool InputGone(int fd, short events);

// True when descriptors `a` and `b` are both open on one file.
bool SameFile(int a, int b);

// Waits up to `timeoutMs` for room to write on `fd`; a hang-up also ends
// the wait (the next write then reports it), and so does any signal.
bool WaitFdWritable(int fd, int timeoutMs);

// The outcome of one read or write that must not wait.
struct FdResult {
  size_t Bytes = 0;
  bool Gone = false;  // end of input, or the descriptor refused the transfer
};

// What a read (read(), recv()) or a write (write(), send()) that returned
// `n` without waiting amounts to: EAGAIN and EINTR are no bytes.
FdResult ReadOutcome(ssize_t n);
FdResult WriteOutcome(ssize_t n);

// The reading and writing descriptors of a stream (often one), and
// whether the caller is gone: once gone, nothing more is read or written.
struct FdChannel {
  int In = -1;
  int Out = -1;
  bool Lost = false;

  // read() and write() on descriptors that do not block.
  size_t Read(std::span<uint8_t> into);
  size_t Write(std::span<const uint8_t> bytes);
  // The bytes `r` moved; a transfer that found the caller gone loses the channel.
  size_t Count(FdResult r) {
    if (r.Gone) Lost = true;
    return r.Bytes;
  }
  bool WaitWritable(int timeoutMs) { return Lost || WaitFdWritable(Out, timeoutMs); }
  int PollFd() const { return Lost ? -1 : In; }
};

// A stream that reads and writes plain descriptors.
class FdStream : public Stream {
 public:
  FdStream(int in, int out) : io_{in, out} {}
  int PollFd() const override { return io_.PollFd(); }
  size_t Read(std::span<uint8_t> into) override { return io_.Read(into); }
  size_t Write(std::span<const uint8_t> bytes) override { return io_.Write(bytes); }
  bool WaitWritable(int timeoutMs) override { return io_.WaitWritable(timeoutMs); }

 protected:
  FdChannel io_;
};

}  // namespace platform
