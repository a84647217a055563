#pragma once
// The operating system under a running door: the tick count from the
// monotonic clock, poll() waits, the stop signals, program end and children.
#include <functional>
#include <vector>

#include "platform/system.h"

namespace platform {

class LinuxSystem final : public System {
 public:
  LinuxSystem();
  ~LinuxSystem() override;
  LinuxSystem(const LinuxSystem&) = delete;
  LinuxSystem& operator=(const LinuxSystem&) = delete;

  int32_t BiosTicks() override;
  int MsToTicks(int32_t ticks) override;
  TimeOfDay LocalTime() override;
  void Wait(std::span<const int> fds, int timeoutMs) override;
  bool StopRequested() override;
  bool StopIsHangUp() override;
  [[noreturn]] void EndProgram(int status) override;
  int RunShell() override;
  int RunCommand(const std::string& command) override;
  std::string ProgramPath() override;

  // Run, in order, before the program ends (terminal restores).
  void OnEnd(std::function<void()> restore) override { restores_.push_back(std::move(restore)); }
  // The console's terminal, which the sysop's shell is given as its
  // foreground; -1 (the default) when there is none.
  void SetConsoleFd(int fd) { consoleFd_ = fd; }

 private:
  int64_t startNs_ = 0;        // monotonic clock at start
  int64_t startTickNs_ = 0;    // ticks since midnight at start, in ns
  std::vector<std::function<void()>> restores_;
  int consoleFd_ = -1;
};

// The tick count at `ns` nanoseconds after local midnight, and the
// milliseconds from there until it has changed `ticks` times (at least 1).
int32_t TickAtNs(int64_t ns);
int MsToTicksAtNs(int64_t ns, int32_t ticks = 1);

// How many times the terminal was resized (SIGWINCH) since start.
unsigned ResizeSignals();

}  // namespace platform
