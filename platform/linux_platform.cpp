#include "platform/linux_platform.h"

#include <termios.h>
#include <unistd.h>

#include "platform/console_tty.h"

namespace platform {
namespace {

// True when `fd` is the controlling terminal of this process's session,
// the terminal /dev/tty opens.
bool IsControllingTerminal(int fd) {
  if (!isatty(fd)) return false;
  pid_t session = tcgetsid(fd);
  return session >= 0 && session == getsid(0);
}

}  // namespace

bool ConsoleRule(bool localMode, bool consoleSwitch, bool stdioCaller, bool stdioOnConsole) {
  if (stdioCaller && stdioOnConsole) return false;  // the terminal is the caller's
  return localMode || consoleSwitch || stdioOnConsole;
}

bool ConsoleWanted(bool localMode, bool consoleSwitch, bool stdioCaller) {
  // With --stdio on the door's own terminal that terminal is the caller's
  // stream, whichever of the two standard streams is on it.
  bool in = IsControllingTerminal(0), out = IsControllingTerminal(1);
  bool onTty = stdioCaller ? (in || out) : (in && out);
  return ConsoleRule(localMode, consoleSwitch, stdioCaller, onTty);
}

LinuxPlatform::LinuxPlatform(bool wantConsole) {
  VideoReset(video_);
  std::unique_ptr<TtyConsole> tty = wantConsole ? TtyConsole::Open() : nullptr;
  if (tty) {
    system_.SetConsoleFd(tty->Fd());
    console_ = std::move(tty);
  } else {
    // /dev/tty opens whenever the process has a controlling terminal.
    console_ = std::make_unique<HeadlessConsole>(wantConsole);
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
