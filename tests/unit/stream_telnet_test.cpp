#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "platform/stream_socket.h"
#include "platform/telnet_stream.h"
#include "unit/stream_test_helpers.h"

namespace {

using streamtest::OpenKit;
using streamtest::ReadFor;
using streamtest::Receive;
using streamtest::WriteAll;

const std::string Offers(
    "\xFF\xFB\x01"  // WILL ECHO
    "\xFF\xFB\x03"  // WILL SUPPRESS-GO-AHEAD
    "\xFF\xFD\x03"  // DO SUPPRESS-GO-AHEAD
    "\xFF\xFB\x00"  // WILL BINARY
    "\xFF\xFD\x00",  // DO BINARY
    15);

// A telnet caller on a socket pair.
struct TelnetCall : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    OpenKit(kit, std::make_unique<platform::TelnetStream>(platform::SocketStream::Inherit(fds[0])));
    offered = ReadFor(fds[1]);
  }
  void TearDown() override {
    kit.Attach(nullptr);
    close(fds[0]);
    close(fds[1]);
  }
  int fds[2] = {-1, -1};
  platform::SerialKit kit;
  std::string offered;
};

TEST_F(TelnetCall, OffersCharacterModeOnceWhenTheCallOpens) {
  EXPECT_EQ(offered, Offers);
  kit.SerialClose();  // around an outside program
  int irq = 0;
  kit.SerialOpen(1, irq, 8, 0, 0, 0, 0, 0);
  EXPECT_EQ(ReadFor(fds[1], 50), "");
}

TEST_F(TelnetCall, IncomingBytesLoseTheProtocolAndKeepTheirData) {
  struct {
    const char* Name;
    std::string In, Data;
  } const cases[] = {
      {"IacIacIs255", std::string("a\xFF\xFF" "b"), std::string("a\xFF" "b")},
      {"CrNulAndCrLfAreCr", std::string("a\r\0b\r\nc\r", 8), "a\rb\rc\r"},
      {"NegotiationDropped", std::string("x\xFF\xFD\x01y\xFF\xFB\x03z"), "xyz"},
      {"CommandsDropped", std::string("p\xFF\xF1q\xFF\xF3r"), "pqr"},
      {"SubnegotiationDropped", std::string("1\xFF\xFA\x1F\x00\x50\x00\x19\xFF\xF0" "2", 11), "12"},
      {"OnlyProtocol", std::string("\xFF\xFC\x01\xFF\xFE\x03"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteAll(fds[1], c.In + "!");
    EXPECT_EQ(Receive(kit, c.Data.size() + 1), c.Data + "!");
  }
}

// A subnegotiation that never ends is cut off after 256 bytes, so it cannot
// swallow the keys that follow; a shorter one holding IAC IAC is whole.
TEST_F(TelnetCall, AnEndlessSubnegotiationEndsAfter256Bytes) {
  WriteAll(fds[1], "a\xFF\xFA\x18" + std::string(100, '\xFF') + std::string(100, 'x') + "\xFF\xF0" "b");
  EXPECT_EQ(Receive(kit, 2), "ab");
  WriteAll(fds[1], "\xFF\xFA\x18" + std::string(254, 'q'));  // 255 bytes with the option
  EXPECT_EQ(Receive(kit, 1, 100), "") << "still inside it";
  WriteAll(fds[1], "rkeys");
  EXPECT_EQ(Receive(kit, 5), "keys");
}

TEST_F(TelnetCall, AnIacSplitAcrossReadsIsStillOneByte) {
  WriteAll(fds[1], "\xFF");
  EXPECT_EQ(Receive(kit, 1, 100), "");
  WriteAll(fds[1], "\xFF" "a");
  EXPECT_EQ(Receive(kit, 2), "\xFF" "a");
}

TEST_F(TelnetCall, AgreementIsNotAnsweredAndUnknownOptionsAreRefused) {
  // The terminal agrees to every offer: no answer, so no negotiation loop.
  WriteAll(fds[1], std::string("\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x03\xFF\xFD\x00\xFF\xFB\x00", 15));
  EXPECT_EQ(Receive(kit, 1, 100), "");
  EXPECT_EQ(ReadFor(fds[1]), "");
  WriteAll(fds[1], "\xFF\xFB\x18");  // WILL TERMINAL-TYPE
  EXPECT_EQ(Receive(kit, 1, 100), "");
  EXPECT_EQ(ReadFor(fds[1]), "\xFF\xFE\x18");  // DONT TERMINAL-TYPE
}

TEST_F(TelnetCall, Outgoing255IsDoubled) {
  kit.SerialSend("a\xFF" "b\xFF");
  kit.SerialFlush();
  EXPECT_EQ(ReadFor(fds[1]), "a\xFF\xFF" "b\xFF\xFF");
}

// An inner stream that takes at most `Budget` bytes a write.
struct NarrowStream final : platform::Stream {
  int PollFd() const override { return -1; }
  size_t Read(std::span<uint8_t>) override { return 0; }
  size_t Write(std::span<const uint8_t> b) override {
    size_t n = std::min(b.size(), Budget);
    Sent.append(reinterpret_cast<const char*>(b.data()), n);
    return n;
  }
  bool WaitWritable(int) override { return true; }
  bool CarrierLost() override { return false; }
  void SetDtr(bool) override {}
  void Release() override {}
  void Reacquire() override {}
  size_t Budget = 1;
  std::string Sent;
};

TEST(TelnetStream, AnIacPairCutByAShortWriteGoesOutWhole) {
  for (size_t budget : {1u, 2u, 3u, 5u}) {
    SCOPED_TRACE(budget);
    auto inner = std::make_unique<NarrowStream>();
    NarrowStream* wire = inner.get();
    platform::SerialKit kit;
    OpenKit(kit, std::make_unique<platform::TelnetStream>(std::move(inner)));
    wire->Sent.clear();
    wire->Budget = budget;
    kit.SerialSend("a\xFF\xFF" "b\xFF");
    kit.SerialSend("c");
    kit.SerialFlush();
    EXPECT_EQ(wire->Sent, "a\xFF\xFF\xFF\xFF" "b\xFF\xFF" "c");
  }
}

}  // namespace
