// Call control figures: the CPU an idle door costs while it waits for a
// key, alone and as one of many nodes, and how soon a caller's byte comes
// back as its echo. Each door runs in a child process on one end of a
// socket pair; this process is every caller.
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

#include "doorkit/call/caller_stream_internal.h"
#include "doorkit/call/status_row.h"
#include "doorkit/classic.h"
#include "doorkit/output/local_side.h"
#include "doorkit/zediraz2.h"
#include "doors/test_call.h"
#include "platform/linux_platform.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int IdleSeconds = 10;
constexpr int EchoKeys = 1000;
constexpr int IdleNodes = 50;

int64_t CpuMicros() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto micros = [](const timeval& t) { return int64_t{t.tv_sec} * 1000000 + t.tv_usec; };
  return micros(usage.ru_utime) + micros(usage.ru_stime);
}

// The test door: reports the CPU and wall time of one idle key wait on
// `report`, then echoes keys until Enter. Like the wall door it keeps a
// five-second clock on the local screen.
[[noreturn]] void RunDoor(int socket, int report) {
  platform::LinuxPlatform os(false);
  doorkit::Door door(os.Get());
  doorkit::DoorSwitches switches;
  switches.Socket = socket;
  switches.Encoding = doorkit::CallerEncoding::Cp437;  // the caller here never answers the question
  if (!doorkit::DoorSelectStream(door, switches, {}, 1).empty()) os.System().EndProgram(1);
  int16_t portMode = 1, flowControl = 0, irqLine = 0;
  doorkit::DoorOpen(door, testdoor::TestDoorCall(), portMode, flowControl, irqLine);
  doorkit::DoorAddTimer(door, 5, [&door] {
    platform::TimeOfDay now = door.Os.Sys.LocalTime();
    doorkit::DirectWrite(door, std::to_string(now.Hour * 100 + now.Minute), 25, 58, 0x1F);
    doorkit::LocalPresent(door);
  });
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

// One door in a child process: the caller's end of its socket and the
// pipe its report comes on.
struct Node {
  pid_t Pid = -1;
  int Caller = -1;
  int Report = -1;
};

bool StartNode(Node& node) {
  int pair[2], report[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0 || pipe(report) != 0) return false;
  std::fflush(stdout);  // or the child's exit would print it again
  node.Pid = fork();
  if (node.Pid < 0) return false;
  if (node.Pid == 0) {
    close(pair[0]);
    close(report[0]);
    RunDoor(pair[1], report[1]);
  }
  close(pair[1]);
  close(report[1]);
  node.Caller = pair[0];
  node.Report = report[0];
  return AwaitByte(node.Caller, 'R');
}

// Ends the node's idle wait with a key; its CPU and wall microseconds.
bool TakeReport(const Node& node, long long& cpu, long long& wall) {
  if (write(node.Caller, "i", 1) != 1) return false;
  char text[64] = {};
  pollfd p{node.Report, POLLIN, 0};
  if (poll(&p, 1, 5000) <= 0 || read(node.Report, text, sizeof text - 1) <= 0) return false;
  return std::sscanf(text, "%lld %lld", &cpu, &wall) == 2 && wall > 0;
}

// Enter ends the door; true when it ended well.
bool EndNode(Node& node) {
  if (write(node.Caller, "\r", 1) != 1) return false;
  int status = 0;
  waitpid(node.Pid, &status, 0);
  close(node.Caller);
  close(node.Report);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Percent(long long cpu, long long wall) {
  return 100.0 * static_cast<double>(cpu) / static_cast<double>(wall);
}

// Many doors idle at once: the share of a core they take between them.
bool IdleNodesFigure() {
  std::vector<Node> nodes(IdleNodes);
  for (Node& node : nodes) {
    if (!StartNode(node)) return false;
  }
  sleep(IdleSeconds);
  long long cpuSum = 0, wallSum = 0;
  for (const Node& node : nodes) {
    long long cpu = 0, wall = 1;
    if (!TakeReport(node, cpu, wall)) return false;
    cpuSum += cpu;
    wallSum += wall;
  }
  std::printf("idle-nodes: %d doors, %.3f%% of a core while waiting for a key for %d s\n", IdleNodes,
              Percent(cpuSum, wallSum / IdleNodes), IdleSeconds);
  bool ended = true;
  for (Node& node : nodes) ended = EndNode(node) && ended;
  return ended;
}

}  // namespace

int main() {
  Node node;
  if (!StartNode(node)) return 1;
  sleep(IdleSeconds);
  long long cpu = 0, wall = 1;
  if (!TakeReport(node, cpu, wall)) return 1;
  std::printf("idle-cpu: %.3f%% of a core while waiting for a key for %d s\n", Percent(cpu, wall),
              IdleSeconds);

  std::vector<double> latencies;
  for (int i = 0; i < EchoKeys; ++i) {
    char key = static_cast<char>('a' + i % 26);
    auto sent = Clock::now();
    if (write(node.Caller, &key, 1) != 1 || !AwaitByte(node.Caller, key)) return 1;
    latencies.push_back(Millis(Clock::now() - sent));
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("echo-latency: median %.2f ms, p99 %.2f ms over %d keys\n", latencies[EchoKeys / 2],
              latencies[EchoKeys * 99 / 100], EchoKeys);
  if (!EndNode(node)) return 1;

  return IdleNodesFigure() ? 0 : 1;
}
