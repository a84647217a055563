// make bench: the time from a caller's connect to the wall drawn, with a
// shared wall's echo area of 100,000 messages of which 17 are new, beside
// the same call without --echo. Only the new messages are read, through
// the index, so the two should be close.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "doorkit/echo/echo_exchange.h"
#include "doorkit/echo/echo_lines_internal.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int AreaMessages = 100000, NewMessages = 17, Runs = 41;

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Appends `count` messages of another board to the area.
bool Toss(const std::string& base, int from, int count) {
  doorkit::JamArea area(base, doorkit::JamArea::Use::Append);
  if (!area.Lock(1000).empty()) return false;
  for (int n = from; n < from + count; ++n) {
    doorkit::EchoPost post{"writer " + std::to_string(n % 97), "line number " + std::to_string(n), "Board B",
                           {21, 1, 102, 0}, static_cast<uint32_t>(n), "other 1.0", 1700000000};
    doorkit::JamMessage m = doorkit::EchoMessage(post);
    m.Attribute = doorkit::JamTypeEcho | doorkit::JamSent;
    if (!area.Append(m).empty()) return false;
  }
  return true;
}

// One call in `dir`: the door on a socket, timed from its start to the
// bar of the wall screen; the call then hung up.
double CallMs(const fs::path& dir, const std::vector<std::string>& extra) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return -1;
  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    dup2(pair[1], 3);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    std::vector<std::string> args = {SCRAWLX_BINARY, "scrawlx.cfg", "--socket=3", "--encoding=cp437",
                                     "--size=80x24"};  // no question: only the call is timed
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pair[1]);
  std::string got;
  double ms = -1;
  char buffer[4096];
  for (;;) {
    pollfd p{pair[0], POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    ssize_t n = read(pair[0], buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
    if (got.find(" nah ") != std::string::npos) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
  }
  close(pair[0]);
  kill(pid, SIGHUP);
  waitpid(pid, nullptr, 0);
  return ms;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  char templ[] = "/tmp/bench-echo-XXXXXX";
  if (!mkdtemp(templ)) return 1;
  const fs::path dir = templ;
  const std::string base = (dir / "wall").string();
  WriteFile(dir / "scrawlx.cfg", "DORINFO1.DEF\r\nnot used\r\nTest Sysop\r\n");
  WriteFile(dir / "DORINFO1.DEF", "TEST BOARD\r\nTEST\r\nSYSOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n 0\r\nJOHN\r\nDOE\r\n"
                                  "TESTVILLE\r\n1\r\n100\r\n60\r\n");
  const std::vector<std::string> echo = {"--echo=" + base, "--address=21:1/101"};
  // The area up to the new ones, taken by one call: the record and the
  // wall after it are where every timed call starts.
  if (!Toss(base, 0, AreaMessages - NewMessages) || CallMs(dir, echo) < 0) return 1;
  fs::copy_file(dir / "SCRAWLX.DAT", dir / "wall.saved");
  fs::copy_file(dir / "SCRAWLX.DAT.echo", dir / "record.saved");
  if (!Toss(base, AreaMessages - NewMessages, NewMessages)) return 1;
  std::vector<double> with, without;
  for (int run = 0; run < Runs; ++run) {
    for (bool shared : {true, false}) {
      fs::copy_file(dir / "wall.saved", dir / "SCRAWLX.DAT", fs::copy_options::overwrite_existing);
      fs::copy_file(dir / "record.saved", dir / "SCRAWLX.DAT.echo", fs::copy_options::overwrite_existing);
      double ms = CallMs(dir, shared ? echo : std::vector<std::string>{});
      if (ms < 0) return 1;
      (shared ? with : without).push_back(ms);
    }
  }
  // The reading alone, in this process: the 17 new messages through the
  // index. The rest of the difference is the wall's store (flushed to the
  // disk, with its directory), which a call without --echo does not make.
  std::string recordText;
  std::ifstream saved(dir / "record.saved");
  recordText.assign(std::istreambuf_iterator<char>(saved), {});
  const doorkit::EchoRecord record = doorkit::ParseEchoRecord(recordText);
  std::vector<double> reads;
  size_t taken = 0;
  for (int run = 0; run < Runs; ++run) {
    Clock::time_point start = Clock::now();
    taken = doorkit::TakeNewLines(base, record, {21, 1, 101, 0}, NewMessages).Lines.size();
    reads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  // The best of the runs as well: on a busy machine the median carries the
  // other processes' share.
  const double bestWith = *std::min_element(with.begin(), with.end());
  const double bestWithout = *std::min_element(without.begin(), without.end());
  std::printf("echo-import: connect to wall drawn %.2f ms with --echo (%d messages, %d new), %.2f ms without: "
              "%.2fx, best %.2fx (target 1.3x); reading the new %.2f ms\n",
              Median(with), AreaMessages, NewMessages, Median(without), Median(with) / Median(without),
              bestWith / bestWithout, Median(reads));
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return taken == NewMessages ? 0 : 1;
}
