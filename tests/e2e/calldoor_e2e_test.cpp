// The kit's test door on a socket pair, as a board hands a caller over:
// the caller's hang-up, the caller's escape keys, the normal end and a stop
// signal, read as bytes and exit status.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "harness.h"

namespace {

using Clock = std::chrono::steady_clock;

class CallDoorE2e : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ReadUntil("calldoor ready\r\n")) << dir.StderrText(); }

  // Whether `text` arrives before the connection ends or the wait runs out.
  bool ReadUntil(const std::string& text) {
    return s.WaitUntil([&] { return s.Received().find(text) != std::string::npos; });
  }

  e2e::DoorDir dir;
  // The board's end of the connection on descriptor 3.
  e2e::Session s{e2e::InDir(dir, CALLDOOR_BINARY, {"--socket=3"})};
};

TEST_F(CallDoorE2e, ACallerWhoHangsUpEndsTheDoorWithinAboutTwoSeconds) {
  auto start = Clock::now();
  s.HangUp();
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
}

TEST_F(CallDoorE2e, TheCallersEscapeAndALetterAreCallerBytesNotSysopKeys) {
  const std::string keys = "\x1Bx\x1Bh\x1Bj\x1B" "c";
  s.Send(keys);
  s.Send("z");
  ASSERT_TRUE(ReadUntil(keys + "z"));
  s.Send("\r");
  ReadUntil("calldoor done");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_TRUE(s.ConnectionOpen());
}

TEST_F(CallDoorE2e, TheNormalEndLeavesTheCallersConnectionOpen) {
  s.Send("hi\r");
  EXPECT_TRUE(ReadUntil("hi\r\ncalldoor done"));
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_TRUE(s.ConnectionOpen());
}

TEST_F(CallDoorE2e, AStopSignalClosesTheCallNormally) {
  kill(s.Pid(), SIGHUP);
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_TRUE(ReadUntil("\x1B[0m"));
  EXPECT_TRUE(s.ConnectionOpen());
}

}  // namespace
