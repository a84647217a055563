// The kit's test door as a board that runs doors in a pseudo-terminal
// starts it: --stdio with standard input/output on the terminal's slave,
// the caller on its master.
#include <signal.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "harness.h"

namespace {

using e2e::Session;

// What tcsetattr sets; the rest of the record is the kernel's own.
void ExpectSameMode(const termios& want, const termios& got) {
  EXPECT_EQ(got.c_iflag, want.c_iflag);
  EXPECT_EQ(got.c_oflag, want.c_oflag);
  EXPECT_EQ(got.c_cflag, want.c_cflag);
  EXPECT_EQ(got.c_lflag, want.c_lflag);
  for (size_t i = 0; i < NCCS; ++i) EXPECT_EQ(got.c_cc[i], want.c_cc[i]) << "c_cc[" << i << "]";
  EXPECT_EQ(cfgetispeed(&got), cfgetispeed(&want));
  EXPECT_EQ(cfgetospeed(&got), cfgetospeed(&want));
}

// A board's terminal: line editing, echo, signal and flow-control keys as
// a new terminal has them, with an erase key of its own, so that a door
// that puts back a default mode instead of the one it found is told apart.
termios BoardMode() {
  termios mode{};
  mode.c_iflag = ICRNL | IXON | BRKINT | IMAXBEL;
  mode.c_oflag = OPOST | ONLCR;
  mode.c_cflag = CS8 | CREAD | HUPCL;
  mode.c_lflag = ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE;
  const cc_t keys[][2] = {{VINTR, 3},  {VQUIT, 28},  {VERASE, 8}, {VKILL, 21}, {VEOF, 4},
                          {VSTART, 17}, {VSTOP, 19}, {VSUSP, 26}, {VMIN, 1},   {VTIME, 0}};
  for (const auto& [key, value] : keys) mode.c_cc[key] = value;
  cfsetispeed(&mode, B38400);
  cfsetospeed(&mode, B38400);
  return mode;
}

e2e::Launch CallDoor(const e2e::DoorDir& dir) {
  e2e::Launch launch;
  launch.Program = CALLDOOR_BINARY;
  launch.Args = {"--stdio"};
  launch.Dir = dir.Path();
  launch.Stderr = dir.StderrPath();
  launch.Via = e2e::Link::Pty;
  launch.PtyMode = BoardMode();
  return launch;
}

class StdioPty : public ::testing::Test {
 protected:
  void SetUp() override {
    before = door.PtyModeAtStart();
    ASSERT_TRUE(before);
    ASSERT_TRUE(door.WaitRow(1, "calldoor ready"));
  }
  // The door ends with status 0 and leaves the terminal as it found it.
  void ExpectEndRestoringTheMode() {
    EXPECT_EQ(door.WaitExit(), 0);
    auto after = door.PtyMode();
    ASSERT_TRUE(after);
    ExpectSameMode(*before, *after);
  }

  e2e::DoorDir dir;
  Session door{CallDoor(dir)};
  std::optional<termios> before;
};

TEST_F(StdioPty, TheCallersControlKeysAreKeysAndTheTerminalIsRestored) {
  // Ctrl-C, Ctrl-\, Ctrl-Z, Ctrl-S, Ctrl-Q, Ctrl-D, Ctrl-U, Ctrl-V, the
  // erase key and LF: each would be a signal, a flow stop, a line edit or a
  // translation on the board's terminal.
  const std::string keys = "a\x03\x1C\x1A\x13\x11\x04\x15\x16\x08\n" "b";
  door.Send(keys);
  ASSERT_TRUE(door.WaitUntil([&] { return door.Received().find('b') != std::string::npos; }));
  EXPECT_EQ(door.Received(), e2e::EncodingQuestion + "\x1B[0m\x1B[2J\x1B[H" "calldoor ready\r\n" + keys);
  door.Send("\r");
  ExpectEndRestoringTheMode();
  EXPECT_EQ(dir.StderrText(), "");
}

TEST_F(StdioPty, AStopSignalFromTheBoardRestoresTheTerminalToo) {
  kill(door.Pid(), SIGTERM);
  ExpectEndRestoringTheMode();
}

}  // namespace
