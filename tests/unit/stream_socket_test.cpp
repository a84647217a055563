#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <span>

#include "platform/stream_socket.h"
#include "unit/stream_test_helpers.h"

namespace {

using streamtest::OpenKit;
using streamtest::ReadFor;
using streamtest::Receive;
using streamtest::WriteAll;

// The door's end of a socket pair in a serial kit; the test is the caller.
struct SocketCall : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    OpenKit(kit, platform::SocketStream::Inherit(fds[0]));
  }
  void TearDown() override {
    close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
  }
  int& caller() { return fds[1]; }

  int fds[2] = {-1, -1};
  platform::SerialKit kit;
};

TEST_F(SocketCall, SendsAndReceivesWithEveryEnterOneCr) {
  kit.SerialSend("hello\xFF");
  kit.SerialFlush();
  EXPECT_EQ(ReadFor(caller()), "hello\xFF");
  // CR LF and CR NUL are one Enter, also when the pair is split across reads.
  WriteAll(caller(), std::string("a\r\nb\r", 5));
  EXPECT_EQ(Receive(kit, 4), "a\rb\r");
  WriteAll(caller(), std::string("\0c\r\r\n", 5));
  EXPECT_EQ(Receive(kit, 3), "c\r\r");
  EXPECT_EQ(kit.SerialCarrierLost(), 0);
}

TEST_F(SocketCall, PeerCloseIsCarrierLossAndSendingRaisesNoSignal) {
  close(caller());
  caller() = -1;
  EXPECT_TRUE(streamtest::CarrierLostWithin(kit));
  EXPECT_EQ(kit.PollFd(), -1);  // a wait never wakes on the dead stream
  kit.SerialSend(std::string(100000, 'x'));  // SIGPIPE would end the test
  EXPECT_EQ(kit.SerialCarrierLost(), 1);
}

TEST_F(SocketCall, LastBytesBeforeACloseAreStillRead) {
  WriteAll(caller(), "bye");
  shutdown(caller(), SHUT_WR);
  EXPECT_EQ(Receive(kit, 3), "bye");
  EXPECT_TRUE(streamtest::CarrierLostWithin(kit));
}

// A caller who types a line and closes at once: the close must not hide
// the line. Asked before the line is read, the carrier is still there.
TEST_F(SocketCall, ALineTypedBeforeACloseIsReadBeforeTheCarrierCountsAsLost) {
  WriteAll(caller(), "bye 7\r");
  close(caller());
  caller() = -1;
  EXPECT_EQ(kit.SerialCarrierLost(), 0);
  EXPECT_EQ(Receive(kit, 6), "bye 7\r");
  EXPECT_TRUE(streamtest::CarrierLostWithin(kit));
}

// A line that always has more to give: one read-in takes a bounded share
// of it into the empty buffer, and the rest waits for the next.
class EndlessLine final : public streamtest::ScriptedReadLine {
 public:
  size_t Read(std::span<uint8_t> into) override {
    ++Reads;
    std::fill(into.begin(), into.end(), 'a');
    return Reads > 1000 ? 0 : into.size();
  }
  int Reads = 0;
};

TEST(SerialKit, OneReadInTakesABoundedShareOfAFlood) {
  platform::SerialKit kit;
  auto line = std::make_unique<EndlessLine>();
  EndlessLine& flood = *line;
  OpenKit(kit, std::move(line));
  EXPECT_EQ(kit.SerialReadChar(), 'a');
  const int first = flood.Reads;
  EXPECT_LE(static_cast<size_t>(first) * 4096, platform::SerialKit::ReadInBytes);
  for (size_t i = 1; i < platform::SerialKit::ReadInBytes; ++i) kit.SerialReadChar();
  EXPECT_EQ(flood.Reads, first);
  kit.SerialReadChar();  // the buffer is empty: the next share comes in
  EXPECT_EQ(flood.Reads, 2 * first);
}

TEST_F(SocketCall, HangingUpShutsTheConnectionDown) {
  kit.SerialSetDTR(0);
  EXPECT_EQ(kit.SerialCarrierLost(), 1);
  char c;
  EXPECT_EQ(read(caller(), &c, 1), 0);  // the caller sees the end
}

TEST_F(SocketCall, ClosingTheKitKeepsTheConnectionForTheBoard) {
  kit.SerialClose();
  kit.Attach(nullptr);  // the stream itself goes too
  ASSERT_NE(fcntl(fds[0], F_GETFD), -1);
  WriteAll(fds[0], "board");
  EXPECT_EQ(ReadFor(caller()), "board");
}

TEST_F(SocketCall, ACallerWhoStopsReadingCountsAsGone) {
  kit.SetStallMs(200);
  auto start = std::chrono::steady_clock::now();
  kit.SerialSend(std::string(8 << 20, 'x'));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(kit.SerialCarrierLost(), 1);
  EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(SocketStream, OnlyAnOpenSocketIsTaken) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  EXPECT_EQ(platform::SocketStream::Inherit(p[0]), nullptr);
  close(p[0]);
  close(p[1]);
  EXPECT_EQ(platform::SocketStream::Inherit(p[0]), nullptr);  // closed now
}

}  // namespace
