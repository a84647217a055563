// The wall door as a board runs it for a telnet caller (DOOR32.SYS of comm
// type 2, the socket on descriptor 3), under a hostile caller's protocol:
// requests it never takes the answers to, and subnegotiations that never
// end or run long.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "wall_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string Door32 = "2\r\n3\r\n38400\r\nBOARD\r\n1\r\nJOHN DOE\r\nJOHN DOE\r\n10\r\n60\r\n1\r\n1\r\n";

// The wall's fixture with the caller on telnet, named by DOOR32.SYS.
class TelnetFaultsE2e : public e2e::WallFixture {
 protected:
  void SetUp() override {
    dir.Config("DOOR32.SYS");
    dir.Write("DOOR32.SYS", Door32);
  }
  std::string Log() const { return (dir.Base() / "calls.log").string(); }
  std::vector<std::string> Args() const { return {"scrawlx.cfg", "--log=" + Log()}; }
};

// A subnegotiation the caller never ends, or one that runs long, costs the
// keys right after it nothing, and none of its bytes reaches the post: 256
// bytes of one from its option on, then up to 1,024 more discarded.
struct Subnegotiation {
  const char* Name;
  std::string Sent;
};

std::vector<Subnegotiation> Subnegotiations() {
  const std::string x(1279, 'x');
  return {
      {"OptionIac", "\xFF\xFA\xFF" + x},
      {"OptionIacThenSe", "\xFF\xFA\xFF\xF0" + x.substr(1)},
      {"IacSbInsideOne", "\xFF\xFA\x18x\xFF\xFA\x18" + x},
      {"NeverEnded", "\xFF\xFA\x18" + x},
      {"LongEnded", std::string("\xFF\xFA\x18\x00", 4) + std::string(298, 'x') + "\xFF\xF0"},
      {"LongEndedEnterAndEscInTail",
       std::string("\xFF\xFA\x18\x00", 4) + std::string(280, 'x') + "\r\x1B\x1B[A\r" + "\xFF\xF0"},
  };
}

// One call per kind, so the calls run side by side.
class SubnegotiationE2e : public TelnetFaultsE2e, public testing::WithParamInterface<Subnegotiation> {};

TEST_P(SubnegotiationE2e, KeysAfterItReachThePost) {
  Start(e2e::InDir(dir, SCRAWLX_BINARY, Args()));
  Post(GetParam().Sent + "ok");
  EXPECT_EQ(Wall().back(), "ok - (john doe)");
  ExpectCallEndsOpen();
}

INSTANTIATE_TEST_SUITE_P(Telnet, SubnegotiationE2e, testing::ValuesIn(Subnegotiations()),
                         [](const testing::TestParamInfo<Subnegotiation>& info) { return info.param.Name; });

// The door with its address space limited, on a socket pair of its own:
// the caller's end is `caller`, and no copy of the door's end is kept, so
// sends fail once the door has gone.
struct LimitedDoor {
  pid_t pid = -1;
  int caller = -1;
};

LimitedDoor StartLimited(const e2e::DoorDir& dir, const std::vector<std::string>& args, rlim_t bytes) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {};
  std::vector<const char*> argv{SCRAWLX_BINARY};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    rlimit as{bytes, bytes};
    setrlimit(RLIMIT_AS, &as);
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    int err = open(dir.StderrPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    if (pair[1] == 3)
      fcntl(3, F_SETFD, 0);
    else
      dup2(pair[1], 3);
    if (chdir(dir.Path().c_str()) != 0) _exit(126);
    execv(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  close(pair[1]);
  return {pid, pair[0]};
}

// What the kernel says of the process: resident and virtual size, in bytes.
struct Size {
  long Rss = 0, Vm = 0;
};

Size SizeOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  Size size;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) size.Rss = std::stol(line.substr(6)) * 1024;
    if (line.starts_with("VmSize:")) size.Vm = std::stol(line.substr(7)) * 1024;
  }
  return size;
}

// Reads what the door sends until it has sent `text` and then been quiet a while.
bool ReadUntilQuiet(int fd, const std::string& text, int ms = e2e::DefaultWaitMs) {
  std::string got;
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  char buf[8192];
  while (Clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 300) == 0) {
      if (got.find(text) != std::string::npos) return true;
      continue;
    }
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<size_t>(n));
  }
  return false;
}

// A caller who sends IAC DO 99 on and on and reads nothing: each request
// owes a refusal, and the door waits for keys, sending nothing of its own.
// The door keeps the size of an idle door and ends the call as a carrier
// loss once it owes more than a caller could be taking.
TEST_F(TelnetFaultsE2e, ATelnetFloodThatTakesNoAnswersEndsTheCallAsCarrier) {
  if (e2e::SanitizedDoor) GTEST_SKIP() << "memory bounds mean nothing under AddressSanitizer";
  constexpr long MB = 1 << 20;
  std::vector<std::string> args = Args();
  args.push_back("--encoding=cp437");  // no question to answer: the caller reads nothing
  LimitedDoor door = StartLimited(dir, args, 64 * MB);
  ASSERT_GT(door.pid, 0);
  ASSERT_TRUE(ReadUntilQuiet(door.caller, "nah")) << dir.StderrText();
  const Size idle = SizeOf(door.pid);
  ASSERT_GT(idle.Vm, 0);

  std::string requests;
  for (int i = 0; i < 21845; ++i) requests += "\xFF\xFD\x63";
  Size most = idle;
  long sent = 0;
  size_t at = 0;  // where in `requests` the next send starts: no request is cut
  int status = 0;
  pid_t ended = 0;
  auto until = Clock::now() + std::chrono::seconds(60);
  while (sent < 200 * MB && Clock::now() < until) {
    ssize_t n = send(door.caller, requests.data() + at, requests.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      sent += n;
      at = (at + static_cast<size_t>(n)) % requests.size();
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{door.caller, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      break;  // the door has let go
    }
    Size now = SizeOf(door.pid);
    most = {std::max(most.Rss, now.Rss), std::max(most.Vm, now.Vm)};
    if ((ended = waitpid(door.pid, &status, WNOHANG)) == door.pid) break;
  }
  for (auto wait = Clock::now() + std::chrono::seconds(5); ended != door.pid && Clock::now() < wait;) {
    ended = waitpid(door.pid, &status, WNOHANG);
    if (ended != door.pid) usleep(20000);
  }
  if (ended != door.pid) {
    kill(door.pid, SIGKILL);
    waitpid(door.pid, &status, 0);
    ADD_FAILURE() << "the door was still running after " << sent / MB << " MB";
  }
  close(door.caller);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status) << " after " << sent / MB << " MB\n"
                                 << dir.StderrText();
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_LE(most.Rss - idle.Rss, 8 * MB);
  EXPECT_LE(most.Vm - idle.Vm, 8 * MB);
  std::ifstream log(Log());
  std::string line;
  std::getline(log, line);
  EXPECT_NE(line.find(" end=carrier "), std::string::npos) << line;
}

}  // namespace
