#include "platform/stream_termios.h"

#include "platform/fatal_signals.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/linux_system.h"

namespace platform {

void TerminalMode::Take(const std::function<void(termios&)>& change) {
  if (taken_) return;
  flags_ = fcntl(fd_, F_GETFL);
  if (flags_ < 0) return;
  terminal_ = change && tcgetattr(fd_, &saved_) == 0;
  taken_ = true;
  // A signal that ends the program outright puts it back too.
  fatalRestore_ = ArmFatalRestore(fd_, terminal_ ? &saved_ : nullptr, flags_);
  fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
  if (terminal_) {
    termios mode = saved_;
    change(mode);
    tcsetattr(fd_, TCSANOW, &mode);
  }
}

void TerminalMode::Restore() {
  if (!taken_) return;
  taken_ = false;
  DisarmFatalRestore(fatalRestore_);
  fatalRestore_ = -1;
  // TCSANOW: waiting for output to drain could wait for ever on a caller
  // who is gone or holds the flow stopped.
  if (terminal_) tcsetattr(fd_, TCSANOW, &saved_);
  fcntl(fd_, F_SETFL, flags_);
}

void MakeRaw(termios& mode) {
  cfmakeraw(&mode);
  mode.c_iflag &= ~(IXOFF | IXANY);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
}

ScreenSize TerminalWindow::Now() {
  unsigned resizes = ResizeSignals();
  if (asked_ && resizes == resizes_) return size_;
  asked_ = true;
  resizes_ = resizes;
  winsize ws{};
  size_ = ioctl(fd_, TIOCGWINSZ, &ws) == 0 ? ScreenSize{ws.ws_col, ws.ws_row} : ScreenSize{};
  return size_;
}

}  // namespace platform
