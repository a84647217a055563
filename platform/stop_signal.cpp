#include "platform/stop_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <initializer_list>

#include "platform/monotonic_clock.h"

namespace platform {
namespace {

volatile sig_atomic_t stopSignal = 0;
volatile sig_atomic_t terminalKeysToChild = 0;
// A signal writes a byte here, so a wait that is about to block in poll()
// wakes even when the signal came just before it.
int wakeRead = -1, wakeWrite = -1;
std::atomic<void (*)()> stopKick{nullptr};

// The terminal's own SIGINT and SIGQUIT come from the kernel (SI_KERNEL);
// those sent with kill() or by a board come from a process.
bool FromTerminalKeys(int sig, const siginfo_t* info) {
  return (sig == SIGINT || sig == SIGQUIT) && info && info->si_code == SI_KERNEL;
}

void OnStopSignal(int sig, siginfo_t* info, void*) {
  if (terminalKeysToChild && FromTerminalKeys(sig, info)) return;  // the sysop's Ctrl-C, for the shell
  if (stopSignal == 0) stopSignal = sig;  // the first one says why the door stops
  WakeWaits();
  if (void (*kick)() = stopKick.load()) kick();
}

}  // namespace

void InstallStopSignals() {
  if (wakeRead >= 0) return;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead = fds[0];
    wakeWrite = fds[1];
  }
  struct sigaction sa {};
  sa.sa_sigaction = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  // Restarting is safe: no wait of the door blocks in a call a signal must
  // cut short; each polls the self-pipe below, is bounded, or has a kick.
  sa.sa_flags = SA_RESTART | SA_SIGINFO;
  // SIGINT and SIGQUIT, sent by a board or a sysop's kill, end the call
  // as SIGTERM does: a whole post, terminals restored.
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaction(sig, &sa, nullptr);
}

bool StopSignalled() { return stopSignal != 0; }

bool StopSignalWasHangUp() { return stopSignal == SIGHUP; }

int SignalWakeFd() { return wakeRead; }

void SetTerminalKeysToChild(bool on) { terminalKeysToChild = on ? 1 : 0; }

void WakeWaits() {
  int saved = errno;
  if (wakeWrite >= 0) {
    ssize_t ignored = write(wakeWrite, "", 1);
    (void)ignored;
  }
  errno = saved;
}

void SetStopKick(void (*kick)()) { stopKick.store(kick); }

void DrainSignalWake() {
  char buf[64];
  while (wakeRead >= 0 && read(wakeRead, buf, sizeof buf) > 0) {
  }
}

short WaitFdOrSignal(int fd, short events, int timeoutMs) {
  if (stopSignal) return 0;
  pollfd set[2];
  nfds_t n = 0;
  if (fd >= 0) set[n++] = pollfd{fd, events, 0};
  if (wakeRead >= 0) set[n++] = pollfd{wakeRead, POLLIN, 0};
  if (poll(set, n, timeoutMs) <= 0) return 0;
  // A resize woke it: the pipe is emptied here so that it does not wake
  // the next wait at once; the resize count stays for the console.
  if (wakeRead >= 0 && (set[n - 1].revents & POLLIN)) DrainSignalWake();
  return fd >= 0 ? set[0].revents : 0;
}

short WaitFdUnlessStopped(int fd, short events, int timeoutMs) {
  const int64_t deadline = MonotonicMs() + timeoutMs;
  for (int64_t left = timeoutMs; left > 0 && !stopSignal; left = deadline - MonotonicMs()) {
    short got = WaitFdOrSignal(fd, events, static_cast<int>(left));
    if (got) return got;
  }
  return 0;
}

}  // namespace platform
