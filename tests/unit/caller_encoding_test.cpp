// Callers on UTF-8 terminals: the question at the start of the call, the
// caller's copy of the output in UTF-8, and typed UTF-8 read as CP437.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>

#include "call_fixture.h"
#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/encoding_question.h"
#include "doorkit/classic.h"
#include "doorkit/output/output_parts_internal.h"
#include "platform/cp437_utf8.h"
#include "unit/stream_test_helpers.h"

namespace {

using calltest::CallTest;
using calltest::TextId;
using doorkit::CallerEncoding;

const std::string Question(doorkit::EncodingQuestion);
const std::string Wipe(doorkit::EncodingWipe);

TEST(Cp437Utf8, OutputKeepsWhatTerminalsActOnAndConvertsEveryGlyph) {
  std::string out = "old";
  EXPECT_FALSE(platform::Cp437ToUtf8Text("plain \x1B[1;37mtext\r\n\b\t\x07\f", out));
  EXPECT_EQ(out, "old");
  ASSERT_TRUE(platform::Cp437ToUtf8Text("a\xC4\xF0\x82\x01\x16\x19\x7F\xFF", out));
  EXPECT_EQ(out, "a─≡é☺▬↓⌂\xC2\xA0");
  // The buffer is reused: a shorter text leaves nothing of the longer.
  ASSERT_TRUE(platform::Cp437ToUtf8Text("\xDB", out));
  EXPECT_EQ(out, "█");
}

TEST(Cp437Utf8, WallLinesInUtf8) {
  const struct {
    std::string line;
    bool utf8;
    std::string cp437;
  } cases[] = {
      {"café über ½", true, "caf\x82 \x81" "ber \xAB"},
      {"≡ VACANCY ≡", true, "\xF0 VACANCY \xF0"},
      {"plain ascii", false, ""},                // nothing above 127: as it is
      {"caf\x82", false, ""},                    // CP437 already
      {"price 5€", false, ""},                   // no CP437 form
      {"arrow ←", false, ""},                    // a control byte's glyph
      {"cut \xC3", false, ""},                   // a character cut short
      {"over \xC0\xAF long", false, ""},         // an overlong form
      {"\xED\xA0\x80 surrogate", false, ""},
      {"\xA9 stray", false, ""},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(platform::Utf8LineToCp437(c.line, out), c.utf8) << c.line;
    if (c.utf8) {
      EXPECT_EQ(out, c.cp437) << c.line;
    }
  }
}

// The form files store, and the end of a line cut by a limit on bytes.
TEST(Cp437Utf8, StoredLinesAndCutCharacters) {
  EXPECT_EQ(platform::Cp437ToUtf8Line("a\x01\x1B\x7F\x82\xC4\xFF"), "a\x01\x1B\x7F" "é─\xC2\xA0");
  const struct {
    std::string text, kept;
  } cases[] = {
      {"plain", "plain"},     {"a\xC3", "a"},         {"aé", "aé"},
      {"a\xE2\x94", "a"},     {"a─", "a─"},           {"a\xF0\x9F\x98", "a"},
      {"\x80\x80\x80\x80", "\x80\x80\x80\x80"},  // no lead byte: nothing to drop
  };
  for (const auto& c : cases) EXPECT_EQ(platform::WithoutCutCharacter(c.text), c.kept) << c.text;
}

class CallerEncodingTest : public CallTest {
 protected:
  std::string Keys() {
    std::string keys;
    for (std::string k = doorkit::DoorPollKey(door); !k.empty(); k = doorkit::DoorPollKey(door)) keys += k;
    return keys;
  }
};

TEST_F(CallerEncodingTest, TheTerminalsAnswerDecides) {
  const struct {
    const char* what;
    std::vector<std::pair<int, std::string>> arrivals;
    CallerEncoding expected;
    std::string keys;
  } cases[] = {
      {"one column a character", {{1, "\x1B[5;1R\x1B[5;3R"}}, CallerEncoding::Utf8, ""},
      {"two columns a character", {{1, "\x1B[5;1R\x1B[5;5R"}}, CallerEncoding::Utf8, ""},
      {"one column a byte", {{1, "\x1B[5;1R\x1B[5;7R"}}, CallerEncoding::Cp437, ""},
      {"no answer", {}, CallerEncoding::Cp437, ""},
      {"one answer only", {{2, "\x1B[5;1R"}}, CallerEncoding::Cp437, ""},
      {"the answer split across reads", {{1, "\x1B[5"}, {3, ";1R\x1B["}, {6, "5;3R"}}, CallerEncoding::Utf8, ""},
      {"keys typed around the answers", {{1, "ab\x1B[5;1Rc\x1B[x"}, {2, "\x1B[5;3Rd"}}, CallerEncoding::Utf8,
       "abc\x1B[xd"},
      {"a UTF-8 key typed meanwhile", {{1, "\xC3\x1B[5;1R"}, {2, "\x1B[5;3R\xA9z"}}, CallerEncoding::Utf8, "\x82z"},
      {"keys of a CP437 caller", {{1, "\x82\x1B[5;1R\x1B[5;7Rq"}}, CallerEncoding::Cp437, "\x82q"},
      {"a flood before the answers", {{1, std::string(100000, 'a') + "\x1B[5;1R\x1B[5;3R"}}, CallerEncoding::Utf8,
       std::string(doorkit::EncodingKeptBytes, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakePlatform platform;  // a fresh call on a fresh stream
    doorkit::Door fresh(platform.Os());
    for (const auto& arrival : c.arrivals)
      platform.system.After(arrival.first, [&platform, bytes = arrival.second] { platform.caller->Type(bytes); });
    OutputOf(fresh).Emulation.Encoding = CallerEncoding::Auto;
    int64_t before = platform.system.Elapsed();
    doorkit::DoorOpen(fresh, call, portMode, flowControl, irqLine);
    EXPECT_EQ(OutputOf(fresh).Emulation.Encoding, c.expected);
    EXPECT_EQ(platform.Sent().substr(0, Question.size() + Wipe.size()), Question + Wipe);
    if (c.arrivals.empty()) {
      EXPECT_EQ(platform.system.Elapsed() - before, doorkit::EncodingAnswerTicks);
    }
    std::string keys;
    for (std::string k = doorkit::DoorPollKey(fresh); !k.empty(); k = doorkit::DoorPollKey(fresh)) keys += k;
    EXPECT_EQ(keys, c.keys);
  }
}

TEST_F(CallerEncodingTest, OnlyAnAnsiCallerIsAskedAndTheSwitchesDecideWithoutAsking) {
  const struct {
    CallerEncoding choice;
    int level;
    CallerEncoding expected;
  } cases[] = {
      {CallerEncoding::Utf8, 1, CallerEncoding::Utf8},   {CallerEncoding::Cp437, 1, CallerEncoding::Cp437},
      {CallerEncoding::Auto, 0, CallerEncoding::Cp437},  {CallerEncoding::Auto, 2, CallerEncoding::Cp437},
      {CallerEncoding::Utf8, 0, CallerEncoding::Utf8},
  };
  for (const auto& c : cases) {
    OutputOf(door).Emulation.Encoding = c.choice;
    call.Text(TextId::GraphicsText) = std::to_string(c.level);
    int64_t before = fake.system.Elapsed();
    doorkit::DoorOpen(door, call, portMode, flowControl, irqLine);
    std::string sent = TakeSent();
    EXPECT_EQ(sent.find("\x1B[6n"), std::string::npos) << c.level;
    EXPECT_EQ(OutputOf(door).Emulation.Encoding, c.expected) << c.level;
    EXPECT_LT(fake.system.Elapsed() - before, 3);
  }
  OutputOf(door).Emulation.Encoding = CallerEncoding::Utf8;
  OpenLocal();
  EXPECT_EQ(OutputOf(door).Emulation.Encoding, CallerEncoding::Cp437) << "a local call converts nothing";
}

TEST_F(CallerEncodingTest, AUtf8CallerGetsUtf8AndTheLocalScreenStaysCp437) {
  OutputOf(door).Emulation.Encoding = CallerEncoding::Utf8;
  OpenAt(1);
  doorkit::DoorSend(door, "\x1B[1;1H\xF0 caf\x82 \xC4\x1B[0m\r\n");
  EXPECT_EQ(TakeSent(), "\x1B[1;1H≡ café ─\x1B[0m\r\n");
  EXPECT_EQ(fake.Row(1).substr(0, 8), "\xF0 caf\x82 \xC4");
  doorkit::SendBoth(door, "\xB0");
  EXPECT_EQ(TakeSent(), "░");
  doorkit::DoorSetEmulation(door, 2);  // AVATAR codes carry binary counts
  doorkit::DoorGotoXY(door, 0xC4, 0x82);
  EXPECT_EQ(TakeSent(), "\x16\x08\xC4\x82");
}

TEST_F(CallerEncodingTest, TypedUtf8BecomesCp437AndWhatHasNoFormIsDropped) {
  OutputOf(door).Emulation.Encoding = CallerEncoding::Utf8;
  OpenAt(1);
  fake.caller->Type("caf\xC3");
  EXPECT_EQ(Keys(), "caf");
  fake.caller->Type("\xA9 ½€←\x1B[D");  // the euro has no CP437 form, the arrow is a control's glyph
  EXPECT_EQ(Keys(), "\x82 \xAB\x1B[D");
  fake.caller->Type("\xE2\x94");
  EXPECT_EQ(Keys(), "");
  doorkit::FlushInput(door);  // drops the character under way too
  fake.caller->Type("\x80x");
  EXPECT_EQ(Keys(), "x");
}

// A caller who floods the line while his terminal is asked: a read of
// 4,095 bytes a tick, for 200 ticks.
class FloodLine final : public streamtest::ScriptedReadLine {
 public:
  explicit FloodLine(fakes::FakeSystem& clock) : clock_(clock) {}
  size_t Read(std::span<uint8_t> into) override {
    if (reads_ == 0 || into.size() < 2) return 0;
    --reads_;
    std::fill(into.begin(), into.end() - 1, 'a');
    clock_.Advance(1);
    return into.size() - 1;
  }

 private:
  fakes::FakeSystem& clock_;
  int reads_ = 200;
};

// The question keeps its second however much arrives, and keeps 4 KiB of
// it for the door, no more.
TEST_F(CallerEncodingTest, AFloodDuringTheQuestionIsCutToFourKilobytes) {
  fake.serial.Attach(std::make_unique<FloodLine>(fake.system));
  fake.caller = nullptr;
  OutputOf(door).Emulation.Encoding = CallerEncoding::Auto;
  int64_t before = fake.system.Elapsed();
  doorkit::DoorOpen(door, call, portMode, flowControl, irqLine);
  EXPECT_LE(fake.system.Elapsed() - before, doorkit::EncodingAnswerTicks + 1);
  EXPECT_EQ(OutputOf(door).Emulation.Encoding, CallerEncoding::Cp437);
  EXPECT_EQ(CallOf(door).Input.Pending.size(), doorkit::EncodingKeptBytes);
  EXPECT_EQ(CallOf(door).Input.Pending.find_first_not_of('a'), std::string::npos);
}

// With --encoding=utf8 the input follows the output at every level: an
// AVATAR caller gets CP437 and types it.
TEST_F(CallerEncodingTest, TheCallersKeysAreReadAsWhatHeIsSent) {
  const struct {
    int level;
    std::string typed, keys, sent;
  } cases[] = {
      {0, "caf\xC3\xA9", "caf\x82", "\xC3\xA9"},
      {1, "caf\xC3\xA9", "caf\x82", "\xC3\xA9"},
      {2, "caf\x82", "caf\x82", "\x82"},
      {3, "\xC3\xA9", "\xC3\xA9", "\x82"},
  };
  OutputOf(door).Emulation.Encoding = CallerEncoding::Utf8;
  Open();
  for (const auto& c : cases) {
    doorkit::DoorSetEmulation(door, c.level);
    fake.caller->Type(c.typed);
    EXPECT_EQ(Keys(), c.keys) << c.level;
    TakeSent();
    doorkit::SendRaw(door, "\x82");
    EXPECT_EQ(TakeSent(), c.sent) << c.level;
  }
}

}  // namespace
