// The wall as callers on the terminals of today meet it: a terminal whose
// clear does not home the cursor, a UTF-8 terminal that answers the door's
// question, one that never answers, and the switches that decide instead.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::Session;
using e2e::Trim;

constexpr int Green = 2;

class CallersE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Config("DORINFO1.DEF");
    dir.Dorinfo("JOHN", "DOE");
  }

  e2e::Launch Door(std::vector<std::string> args = {}) {
    args.insert(args.begin(), "scrawlx.cfg");
    return Session::Door(dir, std::move(args));
  }
  Session& Start(const e2e::Launch& launch) {
    session = std::make_unique<Session>(launch);
    EXPECT_TRUE(WaitForBar()) << "no wall: " << session->Received();
    session->WaitQuiet();
    return *session;
  }
  bool WaitForBar(int ms = e2e::DefaultWaitMs) { return session->WaitRow(22, "wall?  yah  nah", ms); }
  int Selected() {
    bool yah = session->At(22, 34).Bg == Green, nah = session->At(22, 39).Bg == Green;
    return yah == nah ? 0 : yah ? 1 : 2;
  }
  // "yah", then `text` and Enter at the input line; waits for the wall again.
  void Post(const std::string& text) {
    Session& s = *session;
    s.Send(" ");
    ASSERT_TRUE(s.WaitUntil([&] { return Selected() == 1; }));
    s.Send("\r");
    ASSERT_TRUE(s.WaitRow(22, "(john doe) - "));
    s.ClearReceived();
    s.Send(text + "\r");
    ASSERT_TRUE(s.WaitUntil([&] { return s.Received().find("nah") != std::string::npos; }));
    ASSERT_TRUE(WaitForBar());
    s.WaitQuiet();
  }
  void EndCall() {
    session->Send("\r");
    EXPECT_EQ(session->WaitExit(), 0);
  }

  e2e::DoorDir dir;
  std::unique_ptr<Session> session;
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

}  // namespace
