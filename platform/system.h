#pragma once
// The services of the operating system that the kit relies on: the tick
// count and the time of day, blocking waits, stop signals, program end and
// outside programs. Tests replace it with a clock they step.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace platform {

// The BIOS tick count runs at this many ticks a day from local midnight.
inline constexpr int32_t TicksPerDay = 1573040;

struct TimeOfDay {
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

class System {
 public:
  virtual ~System() = default;

  // Tick count since local midnight, 0 .. TicksPerDay - 1. It advances with
  // the monotonic clock, so a change of the wall clock never moves it.
  virtual int32_t BiosTicks() = 0;
  // Milliseconds until the tick count has changed `ticks` more times (at
  // least 1): how long a wait may sleep before the next thing that is due.
  virtual int MsToTicks(int32_t ticks) = 0;
  // The local wall clock, for the status bar and random seeds.
  virtual TimeOfDay LocalTime() = 0;

  // Blocks until one of `fds` is readable, a stop signal arrives or
  // `timeoutMs` passes. Negative descriptors are skipped.
  virtual void Wait(std::span<const int> fds, int timeoutMs) = 0;
  // True once a stop signal (SIGHUP, SIGTERM, SIGINT, SIGQUIT) arrived.
  virtual bool StopRequested() = 0;
  // True when the first stop signal was SIGHUP: the board saw the line drop.
  virtual bool StopIsHangUp() { return false; }

  // Ends the program: restores every terminal mode the door changed, then
  // exits with `status`.
  [[noreturn]] virtual void EndProgram(int status) = 0;
  // Adds a restore (of a terminal mode) that the program end runs.
  virtual void OnEnd(std::function<void()> /*restore*/) {}

  // Runs the sysop's interactive shell ($SHELL, else /bin/sh) on the
  // console and waits for it; -1 when none could be started.
  virtual int RunShell() = 0;
  // Runs `/bin/sh -c command` and waits for it; its exit status, or -1.
  virtual int RunCommand(const std::string& command) = 0;
  // Full path of the running program.
  virtual std::string ProgramPath() = 0;
};

}  // namespace platform
