// The wall as callers on the terminals of today meet it: a terminal whose
// clear does not home the cursor, a UTF-8 terminal that answers the door's
// question, one that never answers, and the switches that decide instead.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "wall_fixture.h"

namespace {

using e2e::Session;
using e2e::Trim;

class CallersE2e : public e2e::WallFixture {
 protected:
  void EndCall() {
    session->Send("\r");
    EXPECT_EQ(session->WaitExit(), 0);
  }
};

// telnet's own lines leave the cursor on row 9; the door's clear must home
// it, or the banner would follow them down the screen.
TEST_F(CallersE2e, ClearHomesTheCursorOnArrivalAndAfterAPost) {
  e2e::Launch launch = Door();
  launch.ScreenBefore = "Trying 127.0.0.1...\r\nConnected to bbs.\r\nEscape character is '^]'.\r\n\r\n\r\n\r\n\r\n\r\n";
  session = std::make_unique<Session>(launch);
  Session& s = *session;
  ASSERT_TRUE(WaitForBar());
  s.WaitQuiet();
  EXPECT_EQ(s.Row(2).substr(0, 5), " qwyx");
  EXPECT_EQ(Trim(s.Row(1)), "");
  Post("hello");
  EXPECT_EQ(s.Row(2).substr(0, 5), " qwyx");
  EXPECT_EQ(Trim(s.Row(20)), "hello - (john doe)");
  EndCall();
}

// A caller's cursor and editing keys edit the post; none of their bytes
// reaches the wall.
TEST_F(CallersE2e, EditingKeysEditThePost) {
  Session& s = Start(Door());
  Post("abc\x1B[Dx\x1B[1~>\x1B[4~\x1B[D\x1B[3~!\x1BOA\x1B[24~");
  EXPECT_EQ(dir.Lines("SCRAWLX.DAT").back(), ">abx! - (john doe)");
  EXPECT_EQ(Trim(s.Row(20)), ">abx! - (john doe)");
  EndCall();
}

const std::string Rule = " ─";  // how both rules begin
const std::string VacancyUtf8 = "≡ VACANCY ≡";

// The wall's marks went out as their CP437 byte, not as UTF-8.
bool Cp437OnTheWire(const Session& s) {
  return s.Received().find('\xF0') != std::string::npos && s.Received().find("≡") == std::string::npos;
}

// A terminal of today: the door asks, the terminal answers as UTF-8, and
// the wall's line and block characters arrive as the characters they are;
// what the caller types in UTF-8 is taken as CP437 and shown to a CP437
// caller as the same characters.
TEST_F(CallersE2e, Utf8TerminalSeesTheWallAndPostsInUtf8) {
  e2e::Launch launch = Door();
  launch.Caller = e2e::Terminal::Utf8;
  Session& s = Start(launch);
  EXPECT_EQ(s.Received().substr(0, e2e::SizeAndEncodingQuestion.size()), e2e::SizeAndEncodingQuestion);
  EXPECT_EQ(s.Row(3).substr(0, Rule.size()), Rule);
  EXPECT_EQ(s.Row(3), s.Row(21));
  EXPECT_EQ(Trim(s.Row(8)), VacancyUtf8);
  EXPECT_EQ(s.Row(2).substr(0, 5), " qwyx");
  Post("Café über ½");
  EXPECT_EQ(Trim(s.Row(20)), "café über ½ - (john doe)");
  EndCall();
  std::vector<std::string> wall = dir.Lines("SCRAWLX.DAT");
  ASSERT_EQ(wall.size(), 17u);
  EXPECT_EQ(wall.back(), "café über ½ - (john doe)");  // the file is UTF-8, the door CP437 inside

  Session& old = Start(Door());  // a BBS terminal, CP437
  EXPECT_EQ(Trim(old.Row(20)), "café über ½ - (john doe)");
  EXPECT_EQ(Trim(old.Row(8)), VacancyUtf8);
  EXPECT_TRUE(Cp437OnTheWire(old));
  EndCall();
}

TEST_F(CallersE2e, TerminalThatNeverAnswersGetsCp437AndTheWallWithinTwoSeconds) {
  for (e2e::Terminal terminal : {e2e::Terminal::Cp437, e2e::Terminal::Utf8}) {
    e2e::Launch launch = Door();
    launch.Caller = terminal;
    launch.Mute = true;
    auto started = std::chrono::steady_clock::now();
    session = std::make_unique<Session>(launch);
    ASSERT_TRUE(WaitForBar(2000));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    session->WaitQuiet();
    EXPECT_TRUE(Cp437OnTheWire(*session));
    EndCall();
  }
}

// The UTF-8 sample between the encoding question's two requests.
constexpr std::string_view EncodingSample = "\xE2\xA0\xA4";

// Either switch decides without a question, whatever the terminal would
// answer (the screen size is still asked).
TEST_F(CallersE2e, EncodingSwitchesDecideWithoutAsking) {
  e2e::Launch utf8 = Door({"--encoding=utf8"});
  utf8.Caller = e2e::Terminal::Utf8;
  utf8.Mute = true;
  Session& s = Start(utf8);
  EXPECT_EQ(s.Received().find(EncodingSample), std::string::npos);
  EXPECT_EQ(Trim(s.Row(8)), VacancyUtf8);
  EXPECT_EQ(s.Row(21).substr(0, Rule.size()), Rule);
  EndCall();

  e2e::Launch cp437 = Door({"--encoding=cp437"});
  cp437.Caller = e2e::Terminal::Utf8;  // it would answer as UTF-8 if asked
  Session& t = Start(cp437);
  EXPECT_EQ(t.Received().find(EncodingSample), std::string::npos);
  EXPECT_TRUE(Cp437OnTheWire(t));
  EndCall();
}

}  // namespace
