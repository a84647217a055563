// Call control figures: the CPU an idle door costs while it waits for a
// key, and how soon a caller's byte comes back as its echo. The door runs
// in a child process on one end of a socket pair; this process is the caller.
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "doorkit/zediraz2.h"
#include "doors/test_call.h"
#include "platform/linux_platform.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int IdleSeconds = 10;
constexpr int EchoKeys = 1000;

int64_t CpuMicros() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto micros = [](const timeval& t) { return int64_t{t.tv_sec} * 1000000 + t.tv_usec; };
  return micros(usage.ru_utime) + micros(usage.ru_stime);
}

// The test door: reports the CPU of one idle key wait on `report`, then
// echoes keys until Enter.
[[noreturn]] void RunDoor(int socket, int report) {
  platform::LinuxPlatform os(false);
  doorkit::Door door(os.Get());
  doorkit::DoorSwitches switches;
  switches.Socket = socket;
  switches.Encoding = doorkit::CallerEncoding::Cp437;  // the caller here never answers the question
  if (!doorkit::DoorSelectStream(door, switches, {}, 1).empty()) os.System().EndProgram(1);
  int16_t portMode = 1, flowControl = 0, irqLine = 0;
  doorkit::DoorOpen(door, testdoor::TestDoorCall(), portMode, flowControl, irqLine);
  doorkit::DoorSend(door, "R");
  int64_t before = CpuMicros();
  auto start = Clock::now();
  doorkit::DoorGetKey(door);
  int64_t cpu = CpuMicros() - before;
  int64_t wall = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
  std::string line = std::to_string(cpu) + " " + std::to_string(wall) + "\n";
  if (write(report, line.data(), line.size()) < 0) os.System().EndProgram(1);
  testdoor::EchoUntilEnter(door);
  doorkit::DoorClose(door);
}

bool ReadByte(int fd, char& byte) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 5000) <= 0) return false;
  return read(fd, &byte, 1) == 1;
}

// Reads until `wanted` comes, skipping what the door sent before it.
bool AwaitByte(int fd, char wanted) {
  char byte = 0;
  while (ReadByte(fd, byte)) {
    if (byte == wanted) return true;
  }
  return false;
}

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
  int pair[2], report[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0 || pipe(report) != 0) return 1;
  pid_t pid = fork();
  if (pid == 0) {
    close(pair[0]);
    close(report[0]);
    RunDoor(pair[1], report[1]);
  }
  close(pair[1]);
  close(report[1]);
  int caller = pair[0];
  if (!AwaitByte(caller, 'R')) return 1;

  sleep(IdleSeconds);
  if (write(caller, "i", 1) != 1) return 1;
  char text[64] = {};
  pollfd p{report[0], POLLIN, 0};
  if (poll(&p, 1, 5000) <= 0 || read(report[0], text, sizeof text - 1) <= 0) return 1;
  long long cpu = 0, wall = 1;
  if (std::sscanf(text, "%lld %lld", &cpu, &wall) != 2 || wall <= 0) return 1;
  std::printf("idle-cpu: %.2f%% of a core while waiting for a key for %d s\n",
              100.0 * static_cast<double>(cpu) / static_cast<double>(wall), IdleSeconds);

  std::vector<double> latencies;
  for (int i = 0; i < EchoKeys; ++i) {
    char key = static_cast<char>('a' + i % 26);
    auto sent = Clock::now();
    if (write(caller, &key, 1) != 1 || !AwaitByte(caller, key)) return 1;
    latencies.push_back(Millis(Clock::now() - sent));
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("echo-latency: median %.2f ms, p99 %.2f ms over %d keys\n", latencies[EchoKeys / 2],
              latencies[EchoKeys * 99 / 100], EchoKeys);

  if (write(caller, "\r", 1) != 1) return 1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
