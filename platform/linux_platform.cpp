#include "platform/linux_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/console_tty.h"

namespace platform {
namespace {

bool SameTerminal(int fd, const struct stat& tty) {
  struct stat st {};
  return isatty(fd) && fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == tty.st_rdev;
}

// True when standard input and output are both the controlling terminal.
bool StdioIsControllingTerminal() {
  int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat tty {};
  bool same = fstat(fd, &tty) == 0 && SameTerminal(0, tty) && SameTerminal(1, tty);
  close(fd);
  return same;
}

// Whether either standard stream is the controlling terminal.
bool StdioTouchesControllingTerminal() {
  int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat tty {};
  bool same = fstat(fd, &tty) == 0 && (SameTerminal(0, tty) || SameTerminal(1, tty));
  close(fd);
  return same;
}

}  // namespace

bool ConsoleRule(bool localMode, bool consoleSwitch, bool stdioCaller, bool stdioOnConsole) {
  if (stdioCaller && stdioOnConsole) return false;  // the terminal is the caller's
  return localMode || consoleSwitch || stdioOnConsole;
}

bool ConsoleWanted(bool localMode, bool consoleSwitch, bool stdioCaller) {
  // With --stdio on the door's own terminal that terminal is the caller's
  // stream, whichever of the two standard streams is on it.
  bool onTty = stdioCaller ? StdioTouchesControllingTerminal() : StdioIsControllingTerminal();
  return ConsoleRule(localMode, consoleSwitch, stdioCaller, onTty);
}

LinuxPlatform::LinuxPlatform(bool wantConsole) {
  VideoReset(video_);
  std::unique_ptr<TtyConsole> tty = wantConsole ? TtyConsole::Open() : nullptr;
  if (tty) {
    system_.SetConsoleFd(tty->Fd());
    console_ = std::move(tty);
  } else {
    console_ = std::make_unique<HeadlessConsole>();
  }
  system_.OnEnd([this] { Finish(); });
}

LinuxPlatform::~LinuxPlatform() { Finish(); }

void LinuxPlatform::Finish() {
  if (finished_) return;
  finished_ = true;
  console_->Draw(video_);
  console_->Restore();
}

}  // namespace platform
