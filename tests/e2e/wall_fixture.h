#pragma once
// The wall door on a socket pair in a scratch directory, for a caller
// JOHN DOE on DORINFO1.DEF: the steps the wall's end-to-end tests share.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {

// The palette index of the chosen word's background.
inline constexpr int BarGreen = 2;

class WallFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Config("DORINFO1.DEF");
    dir.Dorinfo("JOHN", "DOE");
  }

  // The door's launch with `args` after the configuration path.
  Launch Door(std::vector<std::string> args = {}) {
    args.insert(args.begin(), "scrawlx.cfg");
    return Session::Door(dir, std::move(args));
  }
  Session& Start(const Launch& launch) {
    session = std::make_unique<Session>(launch);
    EXPECT_TRUE(WaitForBar()) << "no wall: " << session->Received();
    return *session;
  }
  Session& Start() { return Start(Door()); }
  // The bar on row 22 with the question before it.
  bool WaitForBar(int ms = DefaultWaitMs) { return session->WaitRow(22, "wall?  yah  nah", ms); }
  // The selection the bar shows: 1 yah, 2 nah, 0 neither.
  int Selected() {
    bool yah = session->At(22, 34).Bg == BarGreen, nah = session->At(22, 39).Bg == BarGreen;
    return yah == nah ? 0 : yah ? 1 : 2;
  }
  // Enter with "yah" chosen, then `text` and Enter at the input line; waits
  // for the wall to come back.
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
  void ExpectCallEndsOpen() {
    session->Send("\r");  // "nah" is preselected on every pass
    EXPECT_EQ(session->WaitExit(), 0);
    EXPECT_TRUE(session->ConnectionOpen()) << "the door must hand the caller back, not hang up";
  }
  std::vector<std::string> Wall() { return dir.Lines("SCRAWLX.DAT"); }

  DoorDir dir;
  std::unique_ptr<Session> session;
};

}  // namespace e2e
