// The built door started as a board starts it: no terminal, its standard
// streams redirected. Start-up errors reach the board's log on standard
// error, and never the caller's stream.
#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What one run left behind: the exit status, or -1 when the child did not exit by itself, and
// everything it wrote on standard error.
struct Outcome {
  int status = -1;
  std::string err;
};

// Reads until end of file, an error, or ten seconds without a byte; the limit is per wait, not for
// the whole text. End of file comes only once no process holds the write end, so callers close
// their own copy first.
std::string Drain(int fd) {
  std::string text;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return text;
}

// Blocks until the child ends. Death by a signal gives -1, which no real exit status (0 to 255)
// can equal.
int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the door in `dir` with `args`, without a controlling terminal, its
// standard input and output /dev/null (then `setup` changes what the child
// holds); what it writes to standard error.
Outcome RunDoor(const fs::path& dir, const std::vector<std::string>& args,
                const std::function<void()>& setup = {}) {
  int err[2];
  EXPECT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // A new session has no controlling terminal, which the "local without a controlling terminal"
    // case depends on.
    setsid();
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err[1], 2);
    close(err[0]);
    // Runs in the child only, once the standard streams are in place, so it can close or replace
    // them without touching the test's own descriptors.
    if (setup) setup();
    // 97, 98 and 99 mark failures before the door runs, apart from the 0 and 1 the tests expect.
    // _exit skips the exit handlers and buffered output inherited from the test process.
    if (chdir(dir.c_str()) != 0) _exit(99);
    std::vector<const char*> argv{SCRAWLX_BINARY};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    execv(SCRAWLX_BINARY, const_cast<char* const*>(argv.data()));
    _exit(98);
  }
  // With this copy left open, Drain would never see end of file and would wait out its ten
  // seconds.
  close(err[1]);
  Outcome out;
  // Drained before the wait: a child blocked on a full pipe would never exit.
  out.err = Drain(err[0]);
  close(err[0]);
  out.status = Wait(pid);
  return out;
}

// Gives each test its own copy of the demo directory, named after the process id so that test
// processes running side by side do not share files.
class StartupE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("scrawlx-e2e-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // copy_file takes regular files, not directories, so the demo directory has to stay flat.
    for (const auto& e : fs::directory_iterator(fs::path(SOURCE_DIR) / "demo"))
      fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Replaces wall.cfg with three CRLF lines: the drop file, an empty line and the sysop's name. A
  // relative drop file path counts from `dir`, where RunDoor starts the door.
  void Config(const std::string& dropFile) {
    std::ofstream(dir / "wall.cfg", std::ios::binary) << dropFile << "\r\n\r\nDemo Sysop\r\n";
  }
  fs::path dir;
};

TEST_F(StartupE2e, StartupErrorsGoToTheLogAndEndWithStatusOne) {
  Config("nowhere/door.sys");
  // Each case gets one step further: no argument, a configuration that is absent, then one that
  // exists but names an absent drop file.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "scrawlx: No Config File Specified!  Example: scrawlx scrawlx.cfg (/L)\n"},
      {{"missing.cfg"}, "scrawlx: missing.cfg Not Found!\n"},
      {{"wall.cfg"}, "scrawlx: nowhere/door.sys Not Found!\n"},
  };
  for (const auto& [args, log] : cases) {
    Outcome out = RunDoor(dir, args);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.err, log);
  }
}

// The caller on standard input, which is at its end at once: the call
// opens, finds the carrier lost and ends cleanly. One call for each demo
// drop file, so the calls run side by side.
class DemoDropFile : public StartupE2e, public ::testing::WithParamInterface<std::string> {};

TEST_P(DemoDropFile, StartsACleanRun) {
  Config(GetParam());
  Outcome out = RunDoor(dir, {"wall.cfg", "--stdio"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.err, "");
}

INSTANTIATE_TEST_SUITE_P(StartupE2e, DemoDropFile, ::testing::Values("DOOR.SYS", "dorinfo1.def", "DOOR32.SYS"),
                         [](const auto& info) {
                           std::string name = info.param;
                           // Test names may not contain dots, so DOOR.SYS becomes DOORSYS.
                           std::erase(name, '.');
                           return name;
                         });

// --stdio supplies the caller's stream, so /L works here without a controlling terminal;
// CallsOnNothingAreStartupErrors runs the same arguments without it and expects an error.
TEST_F(StartupE2e, TheDemoConfigurationStartsALocalRun) {
  Outcome local = RunDoor(dir, {"scrawlx.cfg", "/L", "--stdio"});
  EXPECT_EQ(local.status, 0);
}

// A socket of `type` on descriptor 3: listening, or bound and unconnected.
std::function<void()> SocketOnThree(int type, bool listening) {
  // Captures by value, because the function runs in the child after SocketOnThree has returned.
  return [=] {
    int fd = socket(AF_INET, type, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at zero, so the kernel picks a free one and parallel runs do not collide.
    if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) _exit(97);
    if (listening) listen(fd, 1);
    dup2(fd, 3);
  };
}

// Only the first two of the eleven lines vary. Both are strings, so a case can write numbers no
// descriptor could hold: 4294967299 is 2^32 + 3, which cut to 32 bits would look like the valid
// handle 3.
std::string Door32(const std::string& commType, const std::string& handle) {
  return commType + "\r\n" + handle + "\r\n38400\r\nBOARD\r\n1\r\nAnn\r\nAnn\r\n10\r\n60\r\n1\r\n1\r\n";
}

// Each set-up that would run a call on nothing is a start-up error that
// says what is wrong, on standard error for the board's log.
TEST_F(StartupE2e, CallsOnNothingAreStartupErrors) {
  // Builds a 20-line DOOR.SYS: the port and speed, then "1" on each line except 10 ("Ann") and 20
  // ("GR").
  std::string doorSys = "LPT1:\r\n38400\r\n";
  for (int i = 3; i <= 20; ++i) doorSys += (i == 10 ? "Ann" : i == 20 ? "GR" : "1") + std::string("\r\n");
  struct Case {
    const char* name;
    std::string dropFile;  // written as node/DOOR32.SYS (or node/DOOR.SYS) when not empty
    std::vector<std::string> args;
    std::function<void()> setup;
    std::string log;
  } cases[] = {
      {"stdio closed", "", {"wall.cfg", "--stdio"}, [] { close(0); close(1); },
       "scrawlx: Standard Input/Output Not Open!\n"},
      {"stdout closed", "", {"wall.cfg", "--stdio"}, [] { close(1); },
       "scrawlx: Standard Input/Output Not Open!\n"},
      {"listening socket", "", {"wall.cfg", "--socket=3"}, SocketOnThree(SOCK_STREAM, true),
       "scrawlx: Socket 3 Is Listening, Not a Call!\n"},
      {"UDP socket", "", {"wall.cfg", "--socket=3"}, SocketOnThree(SOCK_DGRAM, false),
       "scrawlx: Socket 3 Is Not a Stream Socket!\n"},
      {"unconnected socket", "", {"wall.cfg", "--socket=3"}, SocketOnThree(SOCK_STREAM, false),
       "scrawlx: Socket 3 Is Not Connected!\n"},
      {"comm type 7", Door32("7", "3"), {"wall.cfg"}, {},
       "scrawlx: DOOR32.SYS Comm Type 7 Not Known! 0 Local, 1 Serial, 2 Telnet\n"},
      {"handle 2", Door32("2", "2"), {"wall.cfg"}, {},
       "scrawlx: DOOR32.SYS Handle 2 Is Standard Error! Give --stdio or --connect=HOST:PORT\n"},
      {"handle above 2^31", Door32("2", "4294967299"), {"wall.cfg"}, {},
       "scrawlx: DOOR32.SYS Handle 4294967299 Not Valid! Give --stdio or --connect=HOST:PORT\n"},
      {"DOOR.SYS port", doorSys, {"wall.cfg"}, {},
       "scrawlx: DOOR.SYS Port \"LPT1:\" Is Not a COM Port!  Give --device=PATH\n"},
      {"local without a controlling terminal", "", {"scrawlx.cfg", "/L"}, {},
       "scrawlx: Local Call Without a Controlling Terminal!  (su -c gives none; try su --pty -c)\n"},
      {"port 0 without a console", Door32("0", "0"), {"wall.cfg"}, {},
       "scrawlx: Local Call Without a Console!  Name the caller's stream, see scrawlx --help\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case without a drop file also takes the DOOR32.SYS name and writes an empty file there,
    // but its wall.cfg points at the demo's DOOR.SYS instead.
    std::string name = c.dropFile == doorSys ? "node/DOOR.SYS" : "node/DOOR32.SYS";
    fs::create_directories(dir / "node");
    std::ofstream(dir / name, std::ios::binary) << c.dropFile;
    Config(c.dropFile.empty() ? "DOOR.SYS" : name);  // the demo's DOOR.SYS, else the case's
    Outcome out = RunDoor(dir, c.args, c.setup);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.err, c.log);
    EXPECT_FALSE(fs::exists(dir / "SCRAWLX.DAT")) << "no call, no wall";
  }
}

TEST_F(StartupE2e, HelpAndVersionNeedNothingElse) {
  for (const char* ask : {"--help", "--version"}) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // Replaces the /dev/null that RunDoor put on standard output. Nobody reads this pipe until the
    // door has exited, so the text has to fit in the pipe's buffer.
    Outcome run = RunDoor(dir, {ask}, [&] { dup2(out[1], 1); });
    close(out[1]);
    std::string text = Drain(out[0]);
    close(out[0]);
    EXPECT_EQ(run.status, 0) << ask;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(text.starts_with(std::string(ask) == "--help" ? "usage: scrawlx CONFIG" : "scrawlx ")) << text;
  }
}

TEST_F(StartupE2e, NothingReachesTheCallerWhenStandardErrorIsItsStream) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // Forks by itself because RunDoor always gives standard error a pipe of its own; here all three
  // streams are the one socket, so an error message would show up in `seen`.
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(pair[1], 0);
    dup2(pair[1], 1);
    dup2(pair[1], 2);
    close(pair[0]);
    if (chdir(dir.c_str()) != 0) _exit(99);
    execl(SCRAWLX_BINARY, SCRAWLX_BINARY, "missing.cfg", "--stdio", nullptr);
    _exit(98);
  }
  close(pair[1]);
  std::string seen = Drain(pair[0]);
  close(pair[0]);
  EXPECT_EQ(Wait(pid), 1);
  EXPECT_EQ(seen, "");
}

}  // namespace
