#include "platform/linux_system.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace platform {
namespace {

constexpr int64_t NsPerDay = 86400LL * 1000000000LL;

volatile sig_atomic_t stopSignal = 0;

void OnStopSignal(int) { stopSignal = 1; }

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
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

int64_t TickNs(int64_t ticks) { return ticks * NsPerDay / TicksPerDay; }

void InstallSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a send to a gone caller is carrier loss, not death
}

int WaitChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs argv in a child with the signals a child expects, and waits for it.
int RunChild(const char* const argv[]) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  return WaitChild(pid);
}

}  // namespace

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
  int64_t ns = (startTickNs_ + MonotonicNs() - startNs_) % NsPerDay;
  return static_cast<int32_t>(ns * TicksPerDay / NsPerDay);
}

int LinuxSystem::MsToNextTick() {
  int64_t ns = (startTickNs_ + MonotonicNs() - startNs_) % NsPerDay;
  int64_t tick = ns * TicksPerDay / NsPerDay;
  int64_t next = TickNs(tick + 1);
  int64_t ms = (next - ns + 999999) / 1000000;
  return ms < 1 ? 1 : static_cast<int>(ms);
}

TimeOfDay LinuxSystem::LocalTime() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec};
}

void LinuxSystem::Wait(std::span<const int> fds, int timeoutMs) {
  if (stopSignal) return;
  pollfd set[8];
  nfds_t n = 0;
  for (int fd : fds) {
    if (fd >= 0 && n < 8) set[n++] = pollfd{fd, POLLIN, 0};
  }
  poll(set, n, timeoutMs);  // EINTR from a stop signal ends the wait early
}

bool LinuxSystem::StopRequested() { return stopSignal != 0; }

void LinuxSystem::EndProgram(int status) {
  for (auto it = restores_.rbegin(); it != restores_.rend(); ++it) (*it)();
  restores_.clear();
  std::exit(status);
}

int LinuxSystem::RunShell() {
  const char* shell = std::getenv("SHELL");
  if (!shell || !*shell) shell = "/bin/sh";
  const char* argv[] = {shell, nullptr};
  return RunChild(argv);
}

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

bool StopSignalled() { return stopSignal != 0; }
void ResetStopSignal() { stopSignal = 0; }

}  // namespace platform
