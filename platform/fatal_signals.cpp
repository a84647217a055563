#include "platform/fatal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace platform {
namespace {

struct Slot {
  volatile sig_atomic_t armed = 0;
  int fd = -1;
  bool hasMode = false;
  termios mode{};
  int flags = 0;
  char farewell[32]{};
  size_t farewellSize = 0;
};
Slot slots[4];

void OnFatalSignal(int sig) {
  int saved = errno;
  for (Slot& s : slots) {
    if (!s.armed) continue;
    if (s.farewellSize) {
      ssize_t ignored = write(s.fd, s.farewell, s.farewellSize);
      (void)ignored;
    }
    if (s.hasMode) tcsetattr(s.fd, TCSANOW, &s.mode);
    if (s.flags >= 0) fcntl(s.fd, F_SETFL, s.flags);
  }
  errno = saved;
  raise(sig);  // the handler was reset: the signal does what it always did
}

// Every signal whose default is to end the program, but those the door
// handles itself (stop signals) and SIGKILL, which none can catch.
void InstallFatalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  const int fatal[] = {SIGABRT, SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,    SIGTRAP, SIGSYS,
                       SIGXCPU, SIGXFSZ, SIGUSR1,   SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF,
                       SIGSTKFLT, SIGPWR, SIGIO};
  auto install = [](int sig) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler != SIG_DFL) return;  // ignored or handled by someone who asked
    struct sigaction sa {};
    sa.sa_handler = OnFatalSignal;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  };
  for (int sig : fatal) install(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig);
}

}  // namespace

int ArmFatalRestore(int fd, const termios* mode, int flags, std::string_view farewell) {
  InstallFatalHandlers();
  for (size_t i = 0; i < std::size(slots); ++i) {
    Slot& s = slots[i];
    if (s.armed) continue;
    s.fd = fd;
    s.hasMode = mode != nullptr;
    if (mode) s.mode = *mode;
    s.flags = flags;
    s.farewellSize = std::min(farewell.size(), sizeof s.farewell);
    if (s.farewellSize) std::memcpy(s.farewell, farewell.data(), s.farewellSize);
    s.armed = 1;
    return static_cast<int>(i);
  }
  return -1;
}

void DisarmFatalRestore(int handle) {
  if (handle >= 0 && handle < static_cast<int>(std::size(slots))) slots[handle].armed = 0;
}

}  // namespace platform
