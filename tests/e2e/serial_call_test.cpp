// The kit's test door on a serial line: two pseudo-terminals joined by
// socat stand for the door's port and the caller's end of the modem link.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

using e2e::Link;
using e2e::Session;

e2e::Launch CallDoor(const e2e::DoorDir& dir, const std::string& device, const e2e::NullModem& line) {
  e2e::Launch l;
  l.Program = CALLDOOR_BINARY;
  l.Args = {"--device=" + device};
  l.Dir = dir.Path();
  l.Stderr = dir.StderrPath();
  l.Via = Link::Line;
  l.CallerFd = line.OpenCaller();
  return l;
}

class SerialCall : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(line.WaitReady()) << "socat did not make its pseudo-terminals";
    ASSERT_TRUE(line.CookDoorEnd());  // so the door must make its port raw itself
  }

  e2e::DoorDir dir;
  e2e::NullModem line;
};

TEST_F(SerialCall, TheCallerSeesTheDoorAndTheDoorEchoesTheCallersKeys) {
  Session s(CallDoor(dir, line.DoorEnd().string(), line));
  ASSERT_TRUE(s.WaitRow(1, "calldoor ready"));
  s.Send("h\xC4i");  // eight bits on the line
  ASSERT_TRUE(s.WaitRow(2, "h─i"));
  s.Send("\r");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_TRUE(s.WaitRow(3, "calldoor done"));
  // Byte for byte: the question and the cleared screen first, nothing echoed or translated
  // by either end of the line.
  EXPECT_EQ(s.Received(), e2e::EncodingQuestion + "\x1B[0m\x1B[2J\x1B[H" "calldoor ready\r\nh\xC4i\r\ncalldoor done\r\n\x1B[0m");
  EXPECT_EQ(dir.StderrText(), "");
}

TEST_F(SerialCall, ALineThatHangsUpEndsTheCall) {
  Session s(CallDoor(dir, line.DoorEnd().string(), line));
  ASSERT_TRUE(s.WaitRow(1, "calldoor ready"));
  line.Cut();
  EXPECT_EQ(s.WaitExit(), 0);
}

TEST_F(SerialCall, ADeviceThatCannotBeOpenedIsAStartUpError) {
  dir.Write("plain", "not a terminal");
  const std::string devices[] = {(line.Dir() / "missing").string(), (dir.Path() / "plain").string()};
  for (const std::string& device : devices) {
    SCOPED_TRACE(device);
    Session s(CallDoor(dir, device, line));
    EXPECT_EQ(s.WaitExit(), 1);
    s.WaitQuiet();
    EXPECT_EQ(s.Received(), "");
    EXPECT_EQ(dir.StderrText(), device + " Not Available!\n");
  }
}

}  // namespace
