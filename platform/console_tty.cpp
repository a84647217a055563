/*
 * Shows the video array on a terminal and turns the bytes typed there into keys, over one
 * non-blocking descriptor. Draw gets a frame from the renderer and writes it; Pump feeds what was
 * read to the key decoder, and the key queries pump first. The modes found at the start are put
 * back by Suspend and Restore. Once hungUp_ is set, reading and writing stop for good.
 */
#include "platform/console_tty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fatal_signals.h"
#include "platform/linux_system.h"
#include "platform/monotonic_clock.h"

namespace platform {
namespace {

constexpr char PlainModes[] = "\x1b[0m\x1b[?7h\x1b[?25h";
constexpr int WriteStallMs = 2000;  // a terminal that takes nothing this long is left behind

}  // namespace

std::unique_ptr<TtyConsole> TtyConsole::Open(const char* path) {
  int fd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  if (!isatty(fd)) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<TtyConsole>(fd);
}

TtyConsole::TtyConsole(int fd) : fd_(fd) {
  // A descriptor may also come straight to this constructor; without the flag, the read loop in
  // Pump would block once the input ran dry.
  int flags = fcntl(fd_, F_GETFL);
  if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
  // Comes before EnterRaw, which derives the raw modes from found_ and arms the fatal restore with
  // it.
  tcgetattr(fd_, &found_);
  EnterRaw();
}

TtyConsole::~TtyConsole() {
  Restore();
  close(fd_);
}

void TtyConsole::EnterRaw() {
  termios raw = found_;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // A signal that ends the program outright must not leave it raw.
  if (fatalRestore_ < 0)
    fatalRestore_ = ArmFatalRestore(fd_, &found_, -1, std::string_view(PlainModes, sizeof PlainModes - 1));
  tcsetattr(fd_, TCSADRAIN, &raw);
}

void TtyConsole::LeaveRaw() {
  // The modes go back before the restore is disarmed, so a fatal signal in between still finds it
  // armed. The -1 lets the next EnterRaw arm it anew.
  tcsetattr(fd_, TCSADRAIN, &found_);
  DisarmFatalRestore(fatalRestore_);
  fatalRestore_ = -1;
}

TerminalSize TtyConsole::Size() const {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) != 0) return TerminalSize{};
  return TerminalSize{ws.ws_row, ws.ws_col};
}

void TtyConsole::Write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size() && !hungUp_) {
    ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      // Each wait for room lasts at most 2000 ms. Giving up drops the rest of the bytes but leaves
      // hungUp_ unset, so a later draw tries again.
      if (poll(&p, 1, WriteStallMs) <= 0) break;
    } else {
      hungUp_ = true;  // the terminal is gone
    }
  }
  if (done < bytes.size()) renderer_.Invalidate();  // what it shows is no longer known
}

void TtyConsole::Draw(const VideoMemory& video) {
  if (!Live() || hungUp_) return;
  unsigned resizes = ResizeSignals();
  if (resizes != resizes_) {
    resizes_ = resizes;
    renderer_.Invalidate();  // a resized terminal may have moved or lost what it showed
  }
  std::string frame = renderer_.Frame(video, Size());
  if (!frame.empty()) Write(frame);
}

void TtyConsole::Pump() {
  if (!Live()) return;
  int64_t now = MonotonicMs();
  char buf[256];
  while (!hungUp_) {
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      keys_.Feed(std::string_view(buf, static_cast<size_t>(n)), now);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n == 0 || errno != EAGAIN) hungUp_ = true;  // end of file or an error: no more keys
      break;
    }
  }
  // Runs even when no byte came, since a lone Escape becomes a key only by time passing.
  keys_.Expire(now);
}

int TtyConsole::MsToSettle() {
  if (!Live()) return -1;
  return static_cast<int>(keys_.MsToExpiry(MonotonicMs()));
}

bool TtyConsole::KeyWaiting() {
  Pump();
  return keys_.KeyWaiting();
}

bool TtyConsole::AltHeld() {
  Pump();
  return keys_.AltHeld();
}

std::string TtyConsole::ReadKey() {
  Pump();
  return keys_.ReadKey();
}

void TtyConsole::Suspend() {
  if (!Live()) return;
  Write(renderer_.Leave());
  LeaveRaw();
  suspended_ = true;
}

void TtyConsole::Resume(const VideoMemory& video) {
  if (!suspended_ || restored_) return;
  suspended_ = false;
  keys_.Clear();  // what was typed was the shell's
  EnterRaw();
  renderer_.Invalidate();
  Draw(video);
}

void TtyConsole::Restore() {
  if (restored_) return;
  // A suspended terminal already has its found modes back, so only the flag is set, which also
  // keeps a later Resume from going raw.
  if (!suspended_) {
    Write(renderer_.Leave());
    LeaveRaw();
  }
  restored_ = true;
}

}  // namespace platform
