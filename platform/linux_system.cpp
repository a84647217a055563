#include "platform/linux_system.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>

#include "platform/monotonic_clock.h"
#include "platform/stop_signal.h"

namespace platform {
namespace {

constexpr int64_t NsPerDay = 86400LL * 1000000000LL;

volatile sig_atomic_t resizeSignals = 0;

void OnResize(int) {
  resizeSignals = resizeSignals + 1;
  WakeWaits();
}

// Nanoseconds since local midnight by the wall clock, read once at start.
int64_t NsSinceLocalMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  time_t secs = now.tv_sec;
  tm local{};
  localtime_r(&secs, &local);
  int64_t s = local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
  return s * 1000000000LL + now.tv_nsec;
}

// The products pass 2^63 late in the day (ticks x nanoseconds), so they
// are taken in 128 bits.
int64_t TickNs(int64_t ticks) {
  return static_cast<int64_t>(static_cast<__int128>(ticks) * NsPerDay / TicksPerDay);
}

void InstallSignals() {
  InstallStopSignals();
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = OnResize;
  sigaction(SIGWINCH, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a send to a gone caller is carrier loss, not death
}

// How long a child told to end by a stop signal has before it is killed.
constexpr int ChildGraceMs = 500;

// SIGCHLD wakes the door's waits while it waits for a child, so that one
// poll() sees the child end, stop, or a stop signal come.
class ChildSignalWakes {
 public:
  ChildSignalWakes() {
    struct sigaction sa {};
    sa.sa_handler = [](int) { WakeWaits(); };
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGCHLD, &sa, &saved_);
  }
  ~ChildSignalWakes() { sigaction(SIGCHLD, &saved_, nullptr); }
  ChildSignalWakes(const ChildSignalWakes&) = delete;
  ChildSignalWakes& operator=(const ChildSignalWakes&) = delete;

 private:
  struct sigaction saved_ {};
};

// Sleeps until a signal (SIGCHLD included) or `timeoutMs`, a stop signal
// that came earlier notwithstanding.
// Without the self-pipe it looks again every 50 ms.
void SleepUntilSignal(int timeoutMs) {
  pollfd p{SignalWakeFd(), POLLIN, 0};
  if (p.fd < 0) timeoutMs = timeoutMs < 0 ? 50 : std::min(timeoutMs, 50);
  poll(&p, p.fd >= 0 ? 1 : 0, timeoutMs);
  DrainSignalWake();
}


// Waits for the child `pid` to end; its exit status, -1 when a signal
// ended it. A stopped child is handed to `onStopped`. A stop signal to
// the door ends the child: SIGHUP to `target` (the child, or its process
// group), as a line that drops tells a shell, then SIGKILL after a grace.
int WaitChild(pid_t pid, pid_t target, const std::function<void()>& onStopped) {
  ChildSignalWakes wakes;
  int64_t killAt = -1;
  for (;;) {
    int status = 0;
    pid_t got = waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (got < 0 && errno != EINTR) return -1;
    if (got == pid && WIFSTOPPED(status)) {
      onStopped();
      continue;
    }
    if (got == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    int wait = -1;
    if (StopSignalled() && killAt < 0) {
      kill(target, SIGHUP);
      kill(target, SIGCONT);
      killAt = MonotonicMs() + ChildGraceMs;
    }
    if (killAt >= 0) {
      int64_t left = killAt - MonotonicMs();
      if (left <= 0) kill(target, SIGKILL);
      wait = left <= 0 ? ChildGraceMs : static_cast<int>(left);
    }
    SleepUntilSignal(wait);
  }
}

void DefaultChildSignals() {
  for (int sig : {SIGPIPE, SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU})
    signal(sig, SIG_DFL);
}

// Runs argv in a child with the signals a child expects, and waits for it.
int RunChild(const char* const argv[]) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    DefaultChildSignals();
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  return WaitChild(pid, pid, [pid] { kill(pid, SIGCONT); });
}

// The signals a terminal's keys send, while a child owns the terminal: the
// door does not stop at the job-control ones (nor when it takes the
// terminal back), and its Ctrl-C and Ctrl-\ are the child's, while the
// same signals sent to the door by a process still stop it.
class TerminalSignalsToChild {
 public:
  TerminalSignalsToChild() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    for (size_t i = 0; i < std::size(Signals); ++i) sigaction(Signals[i], &ign, &saved_[i]);
    SetTerminalKeysToChild(true);
  }
  ~TerminalSignalsToChild() {
    SetTerminalKeysToChild(false);
    for (size_t i = 0; i < std::size(Signals); ++i) sigaction(Signals[i], &saved_[i], nullptr);
  }
  TerminalSignalsToChild(const TerminalSignalsToChild&) = delete;
  TerminalSignalsToChild& operator=(const TerminalSignalsToChild&) = delete;

 private:
  static constexpr int Signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
  struct sigaction saved_[std::size(Signals)] {};
};

// The terminal blocking for the child, as a shell expects its terminal;
// put back as the door uses it afterwards.
class BlockingWhileChild {
 public:
  explicit BlockingWhileChild(int fd) : fd_(fd), flags_(fcntl(fd, F_GETFL)) {
    if (flags_ >= 0) fcntl(fd_, F_SETFL, flags_ & ~O_NONBLOCK);
  }
  ~BlockingWhileChild() {
    if (flags_ >= 0) fcntl(fd_, F_SETFL, flags_);
  }
  BlockingWhileChild(const BlockingWhileChild&) = delete;
  BlockingWhileChild& operator=(const BlockingWhileChild&) = delete;

 private:
  int fd_;
  int flags_;
};

// Closes every descriptor above the standard three, in a child about to
// exec: what the door holds open, the caller's connection among them, is
// no business of the sysop's shell, and a job it leaves running would
// keep the connection up after the door and the board have let it go.
void CloseInheritedDescriptors() {
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
  if (close_range(3, ~0U, 0) == 0) return;
#endif
  rlimit limit{};
  const rlim_t top = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
  for (rlim_t fd = 3; fd < top; ++fd) close(static_cast<int>(fd));
}

// Runs argv on the terminal `tty` as its foreground job, holding nothing
// open but the terminal, and waits for it.
// A child stopped from its keyboard is continued: the door has no job
// control to give back to. A stop signal to the door ends the child's
// process group, so that the door ends as promptly as anywhere else.
int RunOnTerminal(const char* const argv[], int tty) {
  TerminalSignalsToChild toChild;
  BlockingWhileChild blocking(tty);
  bool foreground = tcgetpgrp(tty) == getpgrp();
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    setpgid(0, 0);
    if (foreground) tcsetpgrp(tty, getpid());
    for (int fd = 0; fd <= 2; ++fd) dup2(tty, fd);
    CloseInheritedDescriptors();
    DefaultChildSignals();
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  setpgid(pid, pid);
  if (foreground) tcsetpgrp(tty, pid);
  int result = WaitChild(pid, -pid, [&] {
    if (foreground) tcsetpgrp(tty, pid);
    kill(-pid, SIGCONT);
  });
  if (foreground) tcsetpgrp(tty, getpgrp());
  return result;
}

}  // namespace

int32_t TickAtNs(int64_t ns) {
  return static_cast<int32_t>(static_cast<__int128>(ns) * TicksPerDay / NsPerDay);
}

int MsToTicksAtNs(int64_t ns, int32_t ticks) {
  int64_t next = TickNs(int64_t{TickAtNs(ns)} + (ticks < 1 ? 1 : ticks));
  int64_t ms = (next - ns + 999999) / 1000000;
  if (ms > INT_MAX) return INT_MAX;
  return ms < 1 ? 1 : static_cast<int>(ms);
}

LinuxSystem::LinuxSystem() {
  startNs_ = MonotonicNs();
  startTickNs_ = NsSinceLocalMidnight();
  InstallSignals();
}

LinuxSystem::~LinuxSystem() {
  for (auto it = restores_.rbegin(); it != restores_.rend(); ++it) (*it)();
  restores_.clear();
}

int32_t LinuxSystem::BiosTicks() {
  return TickAtNs((startTickNs_ + MonotonicNs() - startNs_) % NsPerDay);
}

int LinuxSystem::MsToTicks(int32_t ticks) {
  return MsToTicksAtNs((startTickNs_ + MonotonicNs() - startNs_) % NsPerDay, ticks);
}

TimeOfDay LinuxSystem::LocalTime() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec};
}

void LinuxSystem::Wait(std::span<const int> fds, int timeoutMs) {
  if (StopSignalled()) return;
  pollfd set[9];
  nfds_t n = 0;
  if (SignalWakeFd() >= 0) set[n++] = pollfd{SignalWakeFd(), POLLIN, 0};
  for (int fd : fds) {
    if (fd >= 0 && n < std::size(set)) set[n++] = pollfd{fd, POLLIN, 0};
  }
  poll(set, n, timeoutMs);  // a signal wakes it through the pipe, or by EINTR
  DrainSignalWake();
}

bool LinuxSystem::StopRequested() { return StopSignalled(); }

bool LinuxSystem::StopIsHangUp() { return StopSignalWasHangUp(); }

void LinuxSystem::EndProgram(int status) {
  for (auto it = restores_.rbegin(); it != restores_.rend(); ++it) (*it)();
  restores_.clear();
  std::exit(status);
}

int LinuxSystem::RunShell() {
  // The shell belongs on the console; without one there is none, and the
  // door's own standard streams may well be the caller's.
  if (consoleFd_ < 0) return -1;
  const char* shell = std::getenv("SHELL");
  if (!shell || !*shell) shell = "/bin/sh";
  const char* argv[] = {shell, nullptr};
  return RunOnTerminal(argv, consoleFd_);
}

// Unlike the shell, an outside program keeps the door's descriptors: it
// may be handed the caller's connection by number.
int LinuxSystem::RunCommand(const std::string& command) {
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  return RunChild(argv);
}

std::string LinuxSystem::ProgramPath() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  return std::string(path, static_cast<size_t>(n));
}

unsigned ResizeSignals() { return static_cast<unsigned>(resizeSignals); }

}  // namespace platform
