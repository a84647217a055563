#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "platform/stream_stdio.h"
#include "unit/stream_test_helpers.h"

namespace {

using streamtest::OpenKit;
using streamtest::ReadFor;
using streamtest::Receive;
using streamtest::WriteAll;

// A board that runs the door in a pseudo-terminal: the door's standard
// input and output are the terminal's slave end, the board holds the master.
struct PtyCall : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave, &before), 0);
  }
  void TearDown() override {
    close(master);
    close(slave);
  }
  termios Now() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
  bool SameAsBefore() const {
    termios t = Now();
    return t.c_iflag == before.c_iflag && t.c_oflag == before.c_oflag &&
           t.c_lflag == before.c_lflag && (fcntl(slave, F_GETFL) & O_NONBLOCK) == 0;
  }

  int master = -1, slave = -1;
  termios before{};
  platform::SerialKit kit;
};

TEST_F(PtyCall, TheTerminalIsRawForTheCallAndRestoredWhenReleased) {
  auto stream = std::make_unique<platform::StdioStream>(slave, slave);
  EXPECT_TRUE(SameAsBefore());  // choosing the stream changes nothing yet
  OpenKit(kit, std::move(stream));
  termios raw = Now();
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);

  // Ctrl-C and Ctrl-S are ordinary bytes, nothing is echoed, LF goes out as is.
  WriteAll(master, "\x03\x13q\r\n");
  EXPECT_EQ(Receive(kit, 4), "\x03\x13q\r");
  kit.SerialSend("a\nb");
  kit.SerialFlush();
  EXPECT_EQ(ReadFor(master), "a\nb");

  kit.SerialClose();
  EXPECT_TRUE(SameAsBefore());
  int irq = 0;
  kit.SerialOpen(1, irq, 8, 0, 0, 0, 0, 0);  // around an outside program
  EXPECT_EQ(Now().c_lflag & ICANON, 0u);
}

TEST_F(PtyCall, TheEndHookRestoresTheTerminal) {
  auto stream = std::make_unique<platform::StdioStream>(slave, slave);
  auto hook = stream->EndHook();
  OpenKit(kit, std::move(stream));
  ASSERT_FALSE(SameAsBefore());
  hook();  // the program ends without closing the call
  EXPECT_TRUE(SameAsBefore());
  kit.Attach(nullptr);
  hook();  // and again after the stream is gone: harmless
  EXPECT_TRUE(SameAsBefore());
}

TEST_F(PtyCall, HangingUpClosesTheTerminalAndRestoresItFirst) {
  int other = dup(slave);  // the stream's two descriptors
  OpenKit(kit, std::make_unique<platform::StdioStream>(slave, other));
  kit.SerialSetDTR(0);
  EXPECT_EQ(kit.SerialCarrierLost(), 1);
  EXPECT_EQ(kit.PollFd(), -1);
  pollfd p{master, POLLIN, 0};  // the board sees the caller's end closed
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  EXPECT_TRUE(p.revents & POLLHUP);
  close(other);
}

TEST_F(PtyCall, TheBoardClosingTheTerminalIsCarrierLoss) {
  OpenKit(kit, std::make_unique<platform::StdioStream>(slave, slave));
  close(master);
  master = open("/dev/null", O_RDONLY);
  EXPECT_TRUE(streamtest::CarrierLostWithin(kit));
  EXPECT_EQ(kit.PollFd(), -1);
}

struct PipeCall : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    OpenKit(kit, std::make_unique<platform::StdioStream>(in[0], out[1]));
  }
  void TearDown() override {
    for (int fd : {in[0], in[1], out[0], out[1]})
      if (fd >= 0) close(fd);
  }
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  platform::SerialKit kit;
};

TEST_F(PipeCall, EndOfInputIsCarrierLossAfterTheLastBytes) {
  WriteAll(in[1], "x\r\0");
  close(in[1]);
  in[1] = -1;
  EXPECT_EQ(Receive(kit, 2), "x\r");
  EXPECT_TRUE(streamtest::CarrierLostWithin(kit));
}

TEST_F(PipeCall, RefusedOutputIsCarrierLoss) {
  close(out[0]);
  out[0] = -1;
  kit.SerialSend("anyone?");
  kit.SerialFlush();  // EPIPE, and no SIGPIPE
  EXPECT_EQ(kit.SerialCarrierLost(), 1);
}

TEST_F(PipeCall, AReaderWhoStopsReadingCountsAsGone) {
  kit.SetStallMs(150);
  kit.SerialSend(std::string(1 << 20, 'x'));
  EXPECT_EQ(kit.SerialCarrierLost(), 1);
}

}  // namespace
