#pragma once
// Fakes of the platform layer: a tick clock that the test steps, scripted
// local keys, and an in-memory caller stream with a carrier to drop.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/platform.h"
#include "platform/serial.h"
#include "platform/system.h"
#include "platform/video.h"

namespace fakes {

// Thrown by FakeSystem::EndProgram, so a test sees the program end.
struct ProgramEnded {
  int Status;
};

// Runs `step` and returns the exit status when it ended the program.
inline std::optional<int> EndStatus(const std::function<void()>& step) {
  try {
    step();
  } catch (const ProgramEnded& end) {
    return end.Status;
  }
  return std::nullopt;
}

class FakeSystem final : public platform::System {
 public:
  // Ticks since the fake midnight at which the run starts.
  explicit FakeSystem(int32_t startTicks = 100000) : start_(startTicks) {}

  int32_t BiosTicks() override;
  int MsToTicks(int32_t ticks) override { return ticks * TickMs; }
  platform::TimeOfDay LocalTime() override { return timeOfDay; }
  // One tick passes, then every event due by then runs. A sleeping clock
  // passes the whole timeout instead, cut short by the next event (which
  // stands for input arriving): the door wakes only when it asked to.
  void Wait(std::span<const int> fds, int timeoutMs) override;
  bool StopRequested() override { return stopRequested; }
  bool StopIsHangUp() override { return stopRequested && stopIsHangUp; }
  [[noreturn]] void EndProgram(int status) override { throw ProgramEnded{status}; }
  int RunShell() override;
  int RunCommand(const std::string& command) override;
  std::string ProgramPath() override { return programPath; }

  // Moves the clock on by `ticks` without waiting, running due events.
  void Advance(int64_t ticks);
  // Runs `event` once `ticks` have passed from now.
  void After(int64_t ticks, std::function<void()> event);
  int64_t Elapsed() const { return elapsed_; }

  static constexpr int TickMs = 55;

  platform::TimeOfDay timeOfDay{12, 0, 0};
  bool stopRequested = false;
  bool stopIsHangUp = false;  // the stop came from SIGHUP
  std::function<int()> shell;  // what RunShell does; -1 when unset
  std::vector<std::string> commands;
  std::string programPath = "/opt/doors/wall/scrawlx";
  int waits = 0;
  bool sleeps = false;

 private:
  void RunDue();
  int32_t start_;
  int64_t elapsed_ = 0;
  std::multimap<int64_t, std::function<void()>> events_;
};

class FakeConsole final : public platform::Console {
 public:
  explicit FakeConsole(bool present = true) : present_(present) {}
  bool Present() const override { return present_; }
  void Draw(const platform::VideoMemory&) override {
    ++draws;
    if (onDraw) onDraw();
  }
  int PollFd() const override { return -1; }
  void Pump() override {}
  bool KeyWaiting() override { return !keys_.empty(); }
  bool AltHeld() override { return !keys_.empty() && keys_.front().second; }
  std::string ReadKey() override;
  void Suspend() override { ++suspends; }
  void Resume(const platform::VideoMemory&) override { ++resumes; }
  void Restore() override { ++restores; }

  // Queues keys as the sysop types them: each byte an ordinary key.
  void Type(const std::string& bytes);
  // Queues an extended key (byte 0 and the scan code).
  void Extended(uint8_t scan);
  // Queues an Alt key: reading it gives byte 0 and the Alt scan code.
  void Alt(uint8_t scan);

  int draws = 0, suspends = 0, resumes = 0, restores = 0;
  std::function<void()> onDraw;

 private:
  bool present_;
  std::deque<std::pair<std::string, bool>> keys_;
};

class FakeStream final : public platform::Stream {
 public:
  int PollFd() const override { return -1; }
  size_t Read(std::span<uint8_t> into) override;
  size_t Write(std::span<const uint8_t> bytes) override;
  bool WaitWritable(int) override { return true; }
  bool CarrierLost() override { return !carrier; }
  bool CarrierAskedOnly() const override { return carrierAskedOnly; }
  void SetDtr(bool high) override { dtr.push_back(high); }
  void Release() override { ++releases; }
  void Reacquire() override { ++reacquires; }
  platform::ScreenSize CallerScreen() override { return screen; }
  bool CallerScreenPending() const override { return screenPending; }

  // The caller types: bytes arrive in the receive path.
  void Type(const std::string& bytes) { inbound.append(bytes); }

  std::string inbound;  // not yet read by the door
  std::string sent;     // everything the door sent
  // Each write the door made, and the tick it made it in (with a clock).
  struct Written {
    int64_t Tick = 0;
    std::string Bytes;
    bool operator==(const Written&) const = default;
  };
  std::vector<Written> writes;
  const FakeSystem* clock = nullptr;
  bool carrier = true;
  bool carrierAskedOnly = false;  // a modem line's carrier detect
  platform::ScreenSize screen;  // what the stream reports of the caller's screen
  bool screenPending = false;   // asked and not yet reported
  std::vector<bool> dtr;
  int releases = 0, reacquires = 0;
};

// Everything together, handed to a Door as its platform.
struct FakePlatform {
  FakePlatform();
  platform::Platform Os() { return platform::Platform{video, system, console, serial}; }

  platform::VideoMemory video;
  FakeSystem system;
  FakeConsole console;
  platform::SerialKit serial;
  FakeStream* caller = nullptr;  // owned by the serial kit

  // Everything the door sent the caller, what it gathered so far included.
  std::string& Sent() {
    serial.SerialFlush();
    return caller->sent;
  }

  // Text of row r (1-based) of the video array, characters only.
  std::string Row(int row) const;
  uint8_t AttrAt(int row, int col) const;
};

}  // namespace fakes
