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
    "\xFF\xFD\x00"  // DO BINARY
    "\xFF\xFD\x1F",  // DO NAWS: the window size
    18);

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

// The client's window size: pending until it answers DO NAWS, then each
// whole report stands until the next (255 comes as IAC IAC); a cut or
// short one is dropped like any other subnegotiation and changes nothing.
TEST_F(TelnetCall, TheClientsWindowSizeReportsAreTakenAsTheyCome) {
  EXPECT_FALSE(kit.CallerScreen().Known());
  EXPECT_TRUE(kit.CallerScreenPending());
  const struct {
    const char* Name;
    std::string In;
    platform::ScreenSize Size;
    std::string Data = "!";  // what follows the step's bytes, when they end
  } steps[] = {
      {"WILL and a report", std::string("\xFF\xFB\x1F\xFF\xFA\x1F\x00\x84\x00\x32\xFF\xF0", 12), {132, 50}},
      {"a report with 255 in it", std::string("\xFF\xFA\x1F\x00\xFF\xFF\x00\x18\xFF\xF0", 10), {255, 24}},
      {"three bytes only", std::string("\xFF\xFA\x1F\x00\x28\x00\xFF\xF0", 8), {255, 24}},
      {"another option's", std::string("\xFF\xFA\x18\x00\x28\x00\x14\xFF\xF0", 9), {255, 24}},
      {"split across reads", std::string("\xFF\xFA\x1F\x00\x28", 5), {255, 24}, ""},
      {"its end", std::string("\x00\x14\xFF\xF0", 4), {40, 20}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    WriteAll(fds[1], step.In + step.Data);
    EXPECT_EQ(Receive(kit, step.Data.size(), 100), step.Data);
    EXPECT_EQ(kit.CallerScreen(), step.Size);
    EXPECT_FALSE(kit.CallerScreenPending());
  }
}

TEST_F(TelnetCall, AClientThatWillNotReportItsSizeIsNotWaitedFor) {
  WriteAll(fds[1], "\xFF\xFC\x1F!");  // WONT NAWS
  EXPECT_EQ(Receive(kit, 1), "!");
  EXPECT_FALSE(kit.CallerScreenPending());
  EXPECT_FALSE(kit.CallerScreen().Known());
}

TEST_F(TelnetCall, AClientThatReportsItDoesNotKnowItsSizeIsNotWaitedFor) {
  WriteAll(fds[1], std::string("\xFF\xFB\x1F\xFF\xFA\x1F\x00\x00\x00\x00\xFF\xF0!", 13));
  EXPECT_EQ(Receive(kit, 1), "!");
  EXPECT_FALSE(kit.CallerScreenPending());
  EXPECT_FALSE(kit.CallerScreen().Known());
}

TEST_F(TelnetCall, Outgoing255IsDoubled) {
  kit.SerialSend("a\xFF" "b\xFF");
  kit.SerialFlush();
  EXPECT_EQ(ReadFor(fds[1]), "a\xFF\xFF" "b\xFF\xFF");
}

// An inner stream that gives the bytes of `In`, at most `Chunk` a read,
// and takes at most `Budget` bytes a write.
struct ScriptedStream final : platform::Stream {
  int PollFd() const override { return -1; }
  size_t Read(std::span<uint8_t> into) override {
    size_t n = std::min({into.size(), Chunk, In.size() - At});
    std::copy_n(In.begin() + static_cast<std::ptrdiff_t>(At), n, into.begin());
    At += n;
    return n;
  }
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
  std::string In;
  size_t At = 0;
  size_t Chunk = 4096;
  size_t Budget = 1;
  std::string Sent;
};

// A telnet stream over a script, taken up (its offers sent).
struct Scripted {
  Scripted() {
    auto inner = std::make_unique<ScriptedStream>();
    wire = inner.get();
    wire->Budget = SIZE_MAX;
    telnet = std::make_unique<platform::TelnetStream>(std::move(inner));
    telnet->Reacquire();
    wire->Sent.clear();
  }
  // The data of what the script holds, read until a read takes nothing.
  std::string ReadAll() {
    std::string got;
    uint8_t buf[4096];
    for (size_t before = SIZE_MAX; before != wire->At;) {
      before = wire->At;
      got.append(reinterpret_cast<char*>(buf), telnet->Read(buf));
    }
    return got;
  }
  ScriptedStream* wire;
  std::unique_ptr<platform::TelnetStream> telnet;
};

std::string Xs(size_t n) { return std::string(n, 'x'); }

// A subnegotiation ends where libtelnet ends it, so the two never disagree:
// at IAC SE or IAC and another command (IAC SB begins the next one), its
// option byte whatever it is. Past 256 bytes the rest is discarded up to
// IAC SE or 1,024 bytes more; the keys right after are heard, none of it is.
TEST(TelnetStream, ASubnegotiationEndsWhereLibtelnetEndsItAndALongOneIsDiscarded) {
  const struct {
    const char* Name;
    std::string In, Data;
  } cases[] = {
      {"ShortWithIacIac", "a\xFF\xFA\x18" + std::string(100, '\xFF') + Xs(100) + "\xFF\xF0" "b", "ab"},
      // 256 bytes from the option on, then the 1,024 of the tail.
      {"NeverEnded", "\xFF\xFA\x18" + Xs(1279), ""},
      {"OptionIsIac", "\xFF\xFA\xFF" + Xs(1279), ""},
      {"OptionIsIacThenSe", "\xFF\xFA\xFF\xF0" + Xs(1278), ""},
      {"SbInsideBeginsAnother", "\xFF\xFA\x18x\xFF\xFA\x18" + Xs(1279), ""},
      {"LongButEnded", std::string("\xFF\xFA\x18\x00", 4) + Xs(298) + "\xFF\xF0", ""},
      {"LongWithCrAndEscInTheTail", "\xFF\xFA\x18" + Xs(260) + "\r\x1B[A\r" + Xs(30) + "\xFF\xF0", ""},
      // IAC IAC is one byte of it; in the tail, two.
      {"LongOfIacIac", "\xFF\xFA\x18" + std::string(600, '\xFF') + "\xFF\xF0", ""},
      {"OtherCommandEndsIt", "\xFF\xFA\x18" "ab\xFF\xF1" "c", "c"},
      {"TailEndingOnIacBeginsACommand", "\xFF\xFA\x18" + Xs(1278) + "\xFF\xFF", "\xFF"},
      // Compression (option 86) is never started on the caller's input.
      {"CompressionMarker", "\xFF\xFA\x56\xFF\xF0", ""},
  };
  for (const auto& c : cases) {
    for (size_t chunk : {4096u, 1u}) {
      SCOPED_TRACE(std::string(c.Name) + " read " + std::to_string(chunk) + " at a time");
      Scripted s;
      s.wire->In = c.In + "keys";
      s.wire->Chunk = chunk;
      EXPECT_EQ(s.ReadAll(), c.Data + "keys");
      EXPECT_EQ(s.wire->At, s.wire->In.size());
    }
  }
}

// A caller who asks and asks: answered while it takes the answers, read a
// bounded stretch at a time so the door's watches still run.
TEST(TelnetStream, EndlessRequestsAreAnsweredAStretchAtATime) {
  Scripted s;
  std::string requests;
  for (int i = 0; i < 100000; ++i) requests += "\xFF\xFD\x63";  // DO 99
  s.wire->In = requests;
  uint8_t buf[4096];
  EXPECT_EQ(s.telnet->Read(buf), 0u);
  EXPECT_LE(s.wire->At, platform::TelnetStream::MaxReadAtOnce);
  EXPECT_EQ(s.ReadAll(), "");
  EXPECT_EQ(s.wire->At, requests.size());
  EXPECT_EQ(s.wire->Sent.size(), requests.size());  // a WONT 99 each
  EXPECT_FALSE(s.telnet->CarrierLost());
}

// One who takes none of them is gone once more than 4 KiB of them wait:
// nothing more is read, and nothing more is kept.
TEST(TelnetStream, ACallerWhoTakesNoAnswersIsGoneBeyond4KiBOfThem) {
  Scripted s;
  s.wire->Budget = 0;
  std::string requests;
  for (int i = 0; i < 1365; ++i) requests += "\xFF\xFD\x63";  // 4,095 bytes of answers
  s.wire->In = requests;
  EXPECT_EQ(s.ReadAll(), "");
  EXPECT_FALSE(s.telnet->CarrierLost());
  s.wire->In += "\xFF\xFD\x63";
  EXPECT_EQ(s.ReadAll(), "");
  EXPECT_TRUE(s.telnet->CarrierLost());
  EXPECT_EQ(s.telnet->PollFd(), -1);
  s.wire->In += "keys";
  s.wire->Budget = SIZE_MAX;
  EXPECT_EQ(s.ReadAll(), "");
  EXPECT_EQ(s.wire->At, requests.size() + 3) << "nothing more is read";
  uint8_t buf[1] = {'a'};
  EXPECT_EQ(s.telnet->Write(buf), 0u);
  EXPECT_TRUE(s.telnet->CarrierLost());
  EXPECT_EQ(s.wire->Sent, "") << "nor sent";
}

TEST(TelnetStream, AnIacPairCutByAShortWriteGoesOutWhole) {
  for (size_t budget : {1u, 2u, 3u, 5u}) {
    SCOPED_TRACE(budget);
    auto inner = std::make_unique<ScriptedStream>();
    ScriptedStream* wire = inner.get();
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
