// The built door started as a board starts it: no terminal, its standard
// streams redirected. Start-up errors reach the board's log on standard
// error, and never the caller's stream.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string err;
};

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

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the door in `dir` with `args`, without a controlling terminal, its
// standard input and output /dev/null; what it writes to standard error.
Outcome RunDoor(const fs::path& dir, const std::vector<std::string>& args) {
  int err[2];
  EXPECT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err[1], 2);
    close(err[0]);
    if (chdir(dir.c_str()) != 0) _exit(99);
    std::vector<const char*> argv{SCRAWLX_BINARY};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    execv(SCRAWLX_BINARY, const_cast<char* const*>(argv.data()));
    _exit(98);
  }
  close(err[1]);
  Outcome out;
  out.err = Drain(err[0]);
  close(err[0]);
  out.status = Wait(pid);
  return out;
}

class StartupE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("scrawlx-e2e-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(fs::path(SOURCE_DIR) / "demo"))
      fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
  }
  void TearDown() override { fs::remove_all(dir); }
  void Config(const std::string& dropFile) {
    std::ofstream(dir / "wall.cfg", std::ios::binary) << dropFile << "\r\n\r\nDemo Sysop\r\n";
  }
  fs::path dir;
};

TEST_F(StartupE2e, StartupErrorsGoToTheLogAndEndWithStatusOne) {
  Config("nowhere/door.sys");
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

TEST_F(StartupE2e, EachDemoDropFileStartsACleanRun) {
  // The caller on standard input, which is at its end at once: the call
  // opens, finds the carrier lost and ends cleanly.
  for (const char* drop : {"DOOR.SYS", "dorinfo1.def", "DOOR32.SYS"}) {
    Config(drop);
    Outcome out = RunDoor(dir, {"wall.cfg", "--stdio"});
    EXPECT_EQ(out.status, 0) << drop;
    EXPECT_EQ(out.err, "") << drop;
  }
  Outcome local = RunDoor(dir, {"scrawlx.cfg", "/L", "--stdio"});
  EXPECT_EQ(local.status, 0);
}

TEST_F(StartupE2e, NothingReachesTheCallerWhenStandardErrorIsItsStream) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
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
