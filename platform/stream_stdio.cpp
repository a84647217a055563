#include "platform/stream_stdio.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/stream_fd.h"

namespace platform {
namespace {

bool SameTerminal(int a, int b) {
  struct stat sa {}, sb {};
  return isatty(a) && isatty(b) && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 &&
         sa.st_rdev == sb.st_rdev;
}

// Output restored first: when both descriptors share one open file, what
// input saved is the state as found.
void RestoreBoth(TerminalMode& in, TerminalMode& out) {
  out.Restore();
  in.Restore();
}

// Points `fd` at /dev/null: the caller's end is closed, and the number
// stays taken so no file opened later lands on it.
void CloseOnto(int fd, int null) {
  if (fd != null) dup2(null, fd);
}

}  // namespace

StdioStream::StdioStream(int in, int out)
    : FdStream(in, out),
      sameTerminal_(SameTerminal(in, out)),
      inMode_(std::make_shared<TerminalMode>(in)),
      outMode_(std::make_shared<TerminalMode>(out)),
      window_(isatty(out) ? out : in) {}

StdioStream::~StdioStream() { RestoreBoth(*inMode_, *outMode_); }

bool StdioStream::Available(int in, int out) {
  return fcntl(in, F_GETFL) >= 0 && fcntl(out, F_GETFL) >= 0;
}

bool StdioStream::CarrierLost() {
  if (io_.Lost) return true;
  if (InputGone(io_.In, POLLIN | POLLRDHUP)) io_.Lost = true;
  // A pipe whose reader is gone reports POLLERR on the writing end.
  bool outGone = io_.Out != io_.In && (PollEvents(io_.Out, POLLOUT, 0) & (POLLERR | POLLHUP));
  if (outGone) io_.Lost = true;
  return io_.Lost;
}

void StdioStream::SetDtr(bool high) {
  if (high || io_.Lost) return;
  RestoreBoth(*inMode_, *outMode_);
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    // Standard error on the same file would keep the caller's end open.
    bool errToo = io_.In != 2 && io_.Out != 2 && (SameFile(2, io_.In) || SameFile(2, io_.Out));
    CloseOnto(io_.In, null);
    CloseOnto(io_.Out, null);
    if (errToo) CloseOnto(2, null);
    close(null);
  }
  io_.Lost = true;
}

void StdioStream::Release() { RestoreBoth(*inMode_, *outMode_); }

void StdioStream::Reacquire() {
  if (io_.Lost) return;
  inMode_->Take(MakeRaw);
  if (io_.Out == io_.In) return;
  // The terminal behind input is raw already; another one behind output
  // is made raw too, so its output is not translated.
  if (sameTerminal_) {
    outMode_->Take(nullptr);
  } else {
    outMode_->Take(MakeRaw);
  }
}

std::function<void()> StdioStream::EndHook() const {
  return [in = inMode_, out = outMode_] { RestoreBoth(*in, *out); };
}

}  // namespace platform
