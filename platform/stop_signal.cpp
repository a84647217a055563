#include "platform/stop_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace platform {
namespace {

volatile sig_atomic_t stopSignal = 0;
// A signal writes a byte here, so a wait that is about to block in poll()
// wakes even when the signal came just before it.
int wakeRead = -1, wakeWrite = -1;

void OnStopSignal(int sig) {
  if (stopSignal == 0) stopSignal = sig;  // the first one says why the door stops
  WakeWaits();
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
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  // SIGINT and SIGQUIT, sent by a board or a sysop's kill, end the call
  // as SIGTERM does: a whole post, terminals restored.
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaction(sig, &sa, nullptr);
}

bool StopSignalled() { return stopSignal != 0; }

bool StopSignalWasHangUp() { return stopSignal == SIGHUP; }

int SignalWakeFd() { return wakeRead; }

void WakeWaits() {
  int saved = errno;
  if (wakeWrite >= 0) {
    ssize_t ignored = write(wakeWrite, "", 1);
    (void)ignored;
  }
  errno = saved;
}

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

}  // namespace platform
