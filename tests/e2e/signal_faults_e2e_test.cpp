// The stop signals against the door's slowest waits: a call log that is a
// FIFO nobody reads, the sysop's shell on the console, and a --connect to a
// board whose accept queue is full. Each signal ends the door within 1.5 s.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "harness.h"
#include "wall_fixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::Session;

constexpr int StopBoundMs = 1500;

// The stop signals, and the call log's word for each.
struct StopSignal {
  int Number;
  const char* Name;
  const char* End;
};
constexpr StopSignal StopSignals[] = {
    {SIGTERM, "Term", "signal"}, {SIGHUP, "Hup", "hangup"}, {SIGINT, "Int", "signal"}, {SIGQUIT, "Quit", "signal"}};

// A FIFO as the call log: with no reader at all, or with a reader that
// never reads and a buffer already full.
enum class Reader { None, Stalled };

void PrintTo(const StopSignal& s, std::ostream* os) { *os << "SIG" << s.Name; }
void PrintTo(Reader r, std::ostream* os) { *os << (r == Reader::None ? "no reader" : "a stalled reader"); }

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool WaitFor(const std::function<bool()>& seen, int ms = e2e::DefaultWaitMs) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!seen()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}


class FifoLog {
 public:
  FifoLog(const fs::path& path, Reader reader) : path_(path) {
    if (mkfifo(path.c_str(), 0600) != 0 || reader == Reader::None) return;
    read_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    write_ = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (write(write_, block.data(), block.size()) > 0) {
    }
  }
  ~FifoLog() {
    if (write_ >= 0) close(write_);
    if (read_ >= 0) close(read_);
  }
  FifoLog(const FifoLog&) = delete;
  FifoLog& operator=(const FifoLog&) = delete;

  std::string Switch() const { return "--log=" + path_.string(); }
  // The one line the door owes standard error for it.
  static std::string Complaint(const fs::path& path, Reader reader) {
    return "scrawlx: cannot write the call log " + path.string() + ": " +
           (reader == Reader::None ? "No such device or address" : "Resource temporarily unavailable") + "\n";
  }

 private:
  fs::path path_;
  int read_ = -1, write_ = -1;
};

class FifoLogCall : public e2e::WallFixture, public ::testing::WithParamInterface<std::tuple<StopSignal, Reader>> {
 protected:
  fs::path FifoPath() const { return dir.Base() / "calls.fifo"; }
};

TEST_P(FifoLogCall, AStopSignalEndsItAndTheLogCostsOneLine) {
  const auto [stop, reader] = GetParam();
  FifoLog log(FifoPath(), reader);
  Start(Door({log.Switch()}));
  kill(session->Pid(), stop.Number);
  EXPECT_EQ(session->WaitExit(StopBoundMs), 0) << "still running " << StopBoundMs << " ms after the signal";
  EXPECT_EQ(dir.StderrText(), FifoLog::Complaint(FifoPath(), reader));
}

INSTANTIATE_TEST_SUITE_P(Signals, FifoLogCall,
                         ::testing::Combine(::testing::ValuesIn(StopSignals),
                                            ::testing::Values(Reader::None, Reader::Stalled)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) +
                                  (std::get<1>(info.param) == Reader::None ? "NoReader" : "Stalled");
                         });

// A start-up error is logged too, before any call: it must not wait either.
TEST(FifoLogStartup, AStartupErrorEndsAtOnce) {
  for (Reader reader : {Reader::None, Reader::Stalled}) {
    e2e::DoorDir dir;
    dir.Config("DORINFO1.DEF");  // and no drop file
    const fs::path fifo = dir.Base() / "calls.fifo";
    FifoLog log(fifo, reader);
    Session s(Session::Door(dir, {"scrawlx.cfg", log.Switch()}));
    EXPECT_EQ(s.WaitExit(StopBoundMs), 1);
    std::string err = dir.StderrText();
    EXPECT_TRUE(Contains(err, "DORINFO1.DEF Not Found!")) << err;
    EXPECT_TRUE(err.ends_with(FifoLog::Complaint(fifo, reader))) << err;
  }
}

// The sysop's shell (Alt-J) on the console of a local call, in a tmux
// pane. The shell notes its own process and the door's (its parent),
// notes each SIGINT it gets, and waits up to 20 s for the test's word.
constexpr const char* ShellScript =
    "#!/bin/sh\n"
    "echo $$ > shell-pid\n"
    "echo $PPID > door-pid\n"
    "trap 'echo int >> shell-int' INT\n"
    "printf 'SHELL WAS HERE'\n"
    "i=0\n"
    "while [ ! -e shell-go ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
    "exit 0\n";

class SysopShell : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Config("DORINFO1.DEF", "Test Sysop");
    dir.Write("shell.sh", ShellScript);
    fs::permissions(dir.Path() / "shell.sh", fs::perms::owner_all);
    ASSERT_TRUE(console.Start(dir.Path(), "SHELL=./shell.sh " + std::string(SCRAWLX_BINARY) +
                                              " scrawlx.cfg /L --log=" + LogPath().string()));
    ASSERT_TRUE(console.WaitRow(22, "yah  nah"));
    console.Keys("-H 1b 6a");  // Alt-J
    ASSERT_TRUE(WaitFor([&] { return dir.Exists("door-pid") && ConsoleShows("SHELL WAS HERE"); }));
    doorPid = std::stoi(dir.Read("door-pid"));
    shellPid = std::stoi(dir.Read("shell-pid"));
  }
  fs::path LogPath() const { return dir.Base() / "calls.log"; }
  bool ConsoleShows(const std::string& text) {
    e2e::Screen s;
    console.Capture(s);
    for (int r = 1; r <= 25; ++r)
      if (Contains(s.Row(r), text)) return true;
    return false;
  }

  e2e::DoorDir dir;
  e2e::Tmux console;
  pid_t doorPid = -1, shellPid = -1;
};

class StopDuringTheShell : public SysopShell, public ::testing::WithParamInterface<StopSignal> {};

// The door ends the shell (SIGHUP to its process group, as a dropped line
// tells a shell) and then itself, as a stop signal ends it anywhere else.
TEST_P(StopDuringTheShell, EndsTheShellAndTheCall) {
  kill(doorPid, GetParam().Number);
  EXPECT_EQ(console.ExitStatus(StopBoundMs), 0) << "still running " << StopBoundMs << " ms after the signal";
  EXPECT_NE(kill(shellPid, 0), 0) << "the shell outlived the door";
  EXPECT_TRUE(Contains(ReadText(LogPath()), std::string(" end=") + GetParam().End + " ")) << ReadText(LogPath());
  EXPECT_FALSE(dir.Exists("shell-int"));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopDuringTheShell, ::testing::ValuesIn(StopSignals),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SysopShell, TheSysopsCtrlCIsTheShellsAndTheCallGoesOn) {
  console.Keys("C-c");
  ASSERT_TRUE(WaitFor([&] { return dir.Exists("shell-int"); })) << "the shell never got the sysop's Ctrl-C";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(kill(doorPid, 0), 0);
  EXPECT_FALSE(console.ExitStatus(0).has_value()) << "the sysop's Ctrl-C ended the call";
  dir.Write("shell-go", "go");
  EXPECT_TRUE(WaitFor([&] { return !ConsoleShows("SHELL WAS HERE") && ConsoleShows("yah  nah"); }));
  console.Keys("Enter");  // "nah": the call ends as usual
  EXPECT_EQ(console.ExitStatus(), 0);
  EXPECT_TRUE(Contains(ReadText(LogPath()), " end=quit ")) << ReadText(LogPath());
}

// Whether a connection to local `port` waits in SYN-SENT (its SYN unanswered).
bool ConnectPending(int port) {
  std::ifstream tcp("/proc/net/tcp");
  std::string line;
  char want[8];
  std::snprintf(want, sizeof want, ":%04X", port);
  while (std::getline(tcp, line)) {
    std::istringstream words(line);
    std::string slot, local, remote, state;
    words >> slot >> local >> remote >> state;
    if (remote.ends_with(want) && state == "02") return true;
  }
  return false;
}

TEST(ConnectStopped, ASignalWhileTheBoardDoesNotAnswerIsLoggedAsASignal) {
  // A board whose accept queue is full: it answers no further connection.
  int port = 0;
  int board = e2e::ListenOnLoopback(0, port);
  ASSERT_GE(board, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  int queued = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(queued, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  e2e::DoorDir dir;
  dir.Config("DORINFO1.DEF");
  dir.Dorinfo("JOHN", "DOE");
  const fs::path log = dir.Base() / "calls.log";
  Session s(e2e::InDir(dir, SCRAWLX_BINARY,
                       {"scrawlx.cfg", "--connect=127.0.0.1:" + std::to_string(port), "--log=" + log.string()}));
  ASSERT_TRUE(WaitFor([&] { return ConnectPending(port); })) << "the door never tried to connect";
  kill(s.Pid(), SIGTERM);
  EXPECT_EQ(s.WaitExit(StopBoundMs), 0);
  std::string line = ReadText(log);
  EXPECT_TRUE(Contains(line, " via=connect end=signal posts=0 ")) << line;
  EXPECT_FALSE(Contains(line, "message=")) << line;
  close(queued);
  close(board);
}

}  // namespace
