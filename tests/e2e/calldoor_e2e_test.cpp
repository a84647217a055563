// The kit's test door on a socket pair, as a board hands a caller over:
// the caller's hang-up, the caller's escape keys, the normal end and a stop
// signal, read as bytes and exit status.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class CallDoorE2e : public ::testing::Test {
 protected:
  // Starts the door with the board's end of a socket pair on descriptor 3.
  // The test keeps that end open too, as the board keeps its copy.
  void SetUp() override {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    caller = pair[0];
    board = pair[1];
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setsid();
      close(caller);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      if (board != 3) dup2(board, 3);
      execl(CALLDOOR_BINARY, CALLDOOR_BINARY, "--socket=3", static_cast<char*>(nullptr));
      _exit(98);
    }
    ASSERT_NE(ReadUntil("calldoor ready\r\n").find("calldoor ready"), std::string::npos);
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (caller >= 0) close(caller);
    close(board);
  }

  // What the caller reads until `text` arrives, the connection ends or 5 s pass.
  std::string ReadUntil(const std::string& text) {
    auto end = Clock::now() + std::chrono::seconds(5);
    while (received.find(text) == std::string::npos && Clock::now() < end) {
      pollfd p{caller, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[512];
      ssize_t n = read(caller, buf, sizeof buf);
      if (n <= 0) break;
      received.append(buf, static_cast<size_t>(n));
    }
    return received;
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(caller, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The exit status, or -1 when the door has not ended within `limit`.
  int ExitStatus(std::chrono::milliseconds limit) {
    auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }
  // True while the caller's connection is still up after the door ended.
  bool ConnectionOpen() {
    // What the door wrote last is read first; an end of stream reads as 0.
    for (;;) {
      pollfd p{caller, POLLIN, 0};
      if (poll(&p, 1, 200) == 0) break;
      char buf[512];
      ssize_t n = read(caller, buf, sizeof buf);
      if (n <= 0) return false;
      received.append(buf, static_cast<size_t>(n));
    }
    if (write(caller, "ping", 4) != 4) return false;
    char buf[4];
    return read(board, buf, sizeof buf) == 4;
  }

  pid_t pid = -1;
  int caller = -1;
  int board = -1;
  std::string received;
};

TEST_F(CallDoorE2e, ACallerWhoHangsUpEndsTheDoorWithinAboutTwoSeconds) {
  auto start = Clock::now();
  close(caller);
  caller = -1;
  EXPECT_EQ(ExitStatus(std::chrono::seconds(5)), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
}

TEST_F(CallDoorE2e, TheCallersEscapeAndALetterAreCallerBytesNotSysopKeys) {
  const std::string keys = "\x1Bx\x1Bh\x1Bj\x1B" "c";
  Type(keys);
  Type("z");
  std::string seen = ReadUntil("z");
  ASSERT_NE(seen.find(keys + "z"), std::string::npos);
  Type("\r");
  ReadUntil("calldoor done");
  EXPECT_EQ(ExitStatus(std::chrono::seconds(5)), 0);
  EXPECT_TRUE(ConnectionOpen());
}

TEST_F(CallDoorE2e, TheNormalEndLeavesTheCallersConnectionOpen) {
  Type("hi\r");
  EXPECT_NE(ReadUntil("calldoor done").find("hi\r\ncalldoor done"), std::string::npos);
  EXPECT_EQ(ExitStatus(std::chrono::seconds(5)), 0);
  EXPECT_TRUE(ConnectionOpen());
}

TEST_F(CallDoorE2e, AStopSignalClosesTheCallNormally) {
  kill(pid, SIGHUP);
  EXPECT_EQ(ExitStatus(std::chrono::seconds(5)), 0);
  EXPECT_NE(ReadUntil("\x1B[0m").find("\x1B[0m"), std::string::npos);
  EXPECT_TRUE(ConnectionOpen());
}

}  // namespace
