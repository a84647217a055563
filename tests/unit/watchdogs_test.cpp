#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/watchdogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "call_fixture.h"
#include "doorkit/call/caller_input.h"
#include "doorkit/call/watchdogs_internal.h"
#include "doorkit/classic.h"
#include "doorkit/output/output_parts_internal.h"

namespace {

using calltest::CallTest;
using calltest::Count;
using calltest::NumberId;
using calltest::TextId;
using fakes::EndStatus;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}


class WatchdogTest : public CallTest {
 protected:
  // Puts the fake clock on a whole unit of 18 ticks, as the inactivity
  // count takes its seconds, and opens the call there.
  void OpenOnASecond() {
    int32_t ticks = fake.system.BiosTicks();
    fake.system.Advance((18 - ticks % 18) % 18);
    Open();
  }
  int64_t Now() const { return fake.system.Elapsed(); }
};

TEST_F(WatchdogTest, InactivityWarnsAfter330SecondsAndEndsAfter360) {
  OpenOnASecond();
  int64_t start = Now();
  Probe([this] { return Contains(fake.Sent(), "WAKE UP"); });
  auto status = EndStatus([this] { doorkit::DoorGetKey(door); });
  ASSERT_EQ(status, 0);
  ASSERT_TRUE(firstSeen);
  EXPECT_EQ(*firstSeen - start, 331 * 18);
  const std::string& sent = fake.Sent();
  EXPECT_EQ(Count(sent, "WAKE UP\r\n"), 1u);
  EXPECT_TRUE(Contains(sent, "\x07WAKE UP"));
  EXPECT_TRUE(Contains(sent, "TOO QUIET\r\n"));
  // The time-out at 361 units, a pause of 54 ticks, DTR low for 55.
  EXPECT_EQ(Now() - start, 361 * 18 + 54 + 55);
  EXPECT_EQ(fake.caller->dtr, (std::vector<bool>{false, true}));
  EXPECT_EQ(fake.caller->releases, 1);
}

// A terminal that answers on its own (late cursor reports, device
// attributes) is no caller typing: the limit comes as it would in silence.
TEST_F(WatchdogTest, TerminalAnswersNeitherCountAsKeysNorHoldOffInactivity) {
  OpenOnASecond();
  int64_t start = Now();
  std::function<void()> answer = [this, &answer] {
    fake.caller->Type("\x1B[24;80R\x1B[?1;2c");
    fake.system.After(90, answer);
  };
  fake.system.After(5, answer);
  auto status = EndStatus([this] { doorkit::DoorGetKey(door); });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(CallOf(door).Call.EndReason, doorkit::DoorEnd::Inactivity);
  EXPECT_EQ(Now() - start, 361 * 18 + 54 + 55);
}

TEST_F(WatchdogTest, AKeyTypedAmongTerminalAnswersIsTheOneReturned) {
  Open();
  fake.caller->Type("\x1B[5;5R");
  fake.system.After(20, [this] { fake.caller->Type("\x1B[?62;1c" "k" "\x1B[6;6R"); });
  EXPECT_EQ(doorkit::DoorGetKey(door), "k");
  EXPECT_EQ(fake.system.Elapsed(), 20);
  EXPECT_FALSE(doorkit::CallerByteWaiting(door));
}

// A terminal that answers on and on is read a stretch at a time, so each
// look at the caller's input ends and the watchdogs run between; the key
// behind the flood still comes.
TEST_F(WatchdogTest, AFloodOfTerminalAnswersIsReadAStretchAtATime) {
  Open();
  std::string flood;
  while (flood.size() < 1024 * 1024) flood += "\x1B[24;80R";
  fake.caller->Type(flood + "k");
  EXPECT_FALSE(doorkit::CallerByteWaiting(door));
  EXPECT_GT(fake.caller->inbound.size(), flood.size() / 2) << "one look read it all";
  EXPECT_EQ(doorkit::DoorGetKey(door), "k");
}

TEST_F(WatchdogTest, AKeyAfterTheWarningStartsTheNextWaitAfresh) {
  OpenOnASecond();
  fake.system.After(340 * 18, [this] { fake.caller->Type("k"); });
  EXPECT_EQ(doorkit::DoorGetKey(door), "k");
  EXPECT_TRUE(Contains(TakeSent(), "WAKE UP"));
  fake.system.Advance((18 - fake.system.BiosTicks() % 18) % 18);
  int64_t start = Now();
  fake.system.After(359 * 18, [this] { fake.caller->Type("j"); });
  Probe([this] { return Contains(fake.Sent(), "WAKE UP"); });
  EXPECT_EQ(doorkit::DoorGetKey(door), "j");
  ASSERT_TRUE(firstSeen);
  EXPECT_EQ(*firstSeen - start, 331 * 18);
  EXPECT_FALSE(Contains(fake.Sent(), "TOO QUIET"));
}

TEST_F(WatchdogTest, AWaitOverMidnightTimesOutOnTimeNotAtMidnight) {
  fake.system.Advance(platform::TicksPerDay - fake.system.BiosTicks() - 100);
  Open();
  int64_t start = Now();
  Probe([this] { return Contains(fake.Sent(), "TOO QUIET"); });
  ASSERT_EQ(EndStatus([this] { doorkit::DoorGetKey(door); }), 0);
  ASSERT_TRUE(firstSeen);
  EXPECT_GT(*firstSeen - start, 360 * 18);
  EXPECT_LE(*firstSeen - start, 362 * 18);
}

TEST_F(WatchdogTest, TimeWarningOnceBelow120SecondsAndTheEndBelowMinusOne) {
  call.Text(TextId::MinutesText) = "3";
  call.Number(NumberId::InactivitySeconds) = 3600;
  call.Number(NumberId::ScreenRows) = 23;  // the mark goes below the window, off the notices' row
  Open();
  // Budget 3 x 1092 - 18 ticks: 119 s left at tick 1084, -2 s at tick 3286.
  Probe([this] { return Contains(fake.Sent(), "TWO MINUTES"); });
  auto status = EndStatus([this] { doorkit::DoorGetKey(door); });
  ASSERT_EQ(status, 0);
  ASSERT_TRUE(firstSeen);
  EXPECT_EQ(*firstSeen, 1084);
  const std::string& sent = fake.Sent();
  EXPECT_EQ(Count(sent, "TWO MINUTES"), 1u);
  // On the door's last row, the cursor put back: no line end scrolls the door's screen.
  EXPECT_TRUE(Contains(sent, "\x07\x1B[23;1HTWO MINUTES\x1B[1;1H")) << sent;
  EXPECT_EQ(fake.Row(23).substr(0, 11), "TWO MINUTES");
  EXPECT_TRUE(Contains(sent, "\x07OUT OF TIME"));
  EXPECT_EQ(Now(), 3286 + 55);
  EXPECT_EQ(fake.Row(24).substr(69, 8), "EXCEEDED");
  EXPECT_EQ(fake.AttrAt(24, 70), 0x1F);
}

TEST_F(WatchdogTest, ASendEnforcesTheTimeLimitToo) {
  call.Text(TextId::MinutesText) = "1";
  Open();
  fake.system.Advance(1200);
  EXPECT_EQ(EndStatus([this] { doorkit::DoorSend(door, "x"); }), 0);
  EXPECT_TRUE(Contains(fake.Sent(), "OUT OF TIME"));
}

TEST_F(WatchdogTest, CarrierLossEndsTheCallAfterItsPause) {
  Open();
  fake.system.After(10, [this] { fake.caller->carrier = false; });
  std::string duringPause;
  fake.system.After(20, [&] { duringPause = Row25(); });
  ASSERT_EQ(EndStatus([this] { doorkit::DoorGetKey(door); }), 0);
  EXPECT_EQ(fake.system.Elapsed(), 10 + 18);
  EXPECT_EQ(duringPause.find("No Carrier, Communication Lost."), 23u);  // column (80 - 31) / 2
  EXPECT_EQ(fake.caller->releases, 1);
}

// What arrived before the hang-up is still read, a line's Enter included;
// a caller who sends on after his carrier is gone is read for 4 KiB at most.
TEST_F(WatchdogTest, KeysReceivedBeforeAHangUpAreReadBeforeTheCallEnds) {
  const struct {
    std::string typed;
    size_t read;
  } cases[] = {{"bye\r", 4}, {std::string(10000, 'x'), 4096}};
  for (const auto& c : cases) {
    fakes::FakePlatform platform;
    doorkit::Door d(platform.Os());
    OutputOf(d).Emulation.Encoding = doorkit::CallerEncoding::Cp437;
    doorkit::DoorOpen(d, call, portMode, flowControl, irqLine);
    platform.caller->Type(c.typed);
    platform.caller->carrier = false;
    std::string keys;
    ASSERT_EQ(EndStatus([&] {
                for (;;) keys += doorkit::DoorGetKey(d);
              }),
              0);
    EXPECT_TRUE(keys == c.typed.substr(0, c.read)) << keys.size() << " bytes read";
    EXPECT_EQ(CallOf(d).Call.EndReason, doorkit::DoorEnd::Carrier);
  }
}

TEST_F(WatchdogTest, CarrierIsNotWatchedWhenSwitchedOff) {
  call.Number(NumberId::WatchCarrier) = 0;
  Open();
  fake.caller->carrier = false;
  fake.system.After(10, [this] { fake.console.Type("a"); });
  EXPECT_EQ(doorkit::DoorGetKey(door), "a");
}

TEST_F(WatchdogTest, ALocalCallNeverLosesItsCarrier) {
  OpenLocal();
  fake.system.After(30, [this] { fake.console.Type("a"); });
  EXPECT_EQ(doorkit::DoorGetKey(door), "a");
}

TEST_F(WatchdogTest, AStopSignalEndsTheCallThroughTheNormalClose) {
  Open();
  fake.system.After(20, [this] { fake.system.stopRequested = true; });
  ASSERT_EQ(EndStatus([this] { doorkit::DoorGetKey(door); }), 0);
  EXPECT_EQ(fake.caller->releases, 1);
  EXPECT_TRUE(fake.caller->dtr.empty());
  EXPECT_NE(Row25().find("Returning to BBS..."), std::string::npos);
}

TEST_F(WatchdogTest, AStopSignalDuringTheCarrierPauseChangesNothing) {
  Open();
  fake.system.After(5, [this] { fake.caller->carrier = false; });
  fake.system.After(8, [this] { fake.system.stopRequested = true; });
  ASSERT_EQ(EndStatus([this] { doorkit::DoorGetKey(door); }), 0);
  EXPECT_EQ(fake.caller->releases, 1);
  EXPECT_LT(fake.system.Elapsed(), 5 + 18);  // the pause is cut short, not repeated
}

TEST_F(WatchdogTest, ExitKeysEndTheCallOnlyWhenAllowed) {
  for (int exitKeys : {0, 1}) {
    for (uint8_t scan : {0x2D, 0x13}) {  // Alt-X, Alt-R
      fakes::FakePlatform platform;
      doorkit::Door d(platform.Os());
      doorkit::DoorCall settings = call;
      settings.Number(NumberId::SysopExitKeys) = static_cast<int16_t>(exitKeys);
      int16_t mode = 1, flow = 0, irq = 0;
      doorkit::DoorOpen(d, settings, mode, flow, irq);
      platform.console.Alt(scan);
      platform.console.Type("X");
      auto status = EndStatus([&] { EXPECT_EQ(doorkit::DoorGetKey(d), "X"); });
      if (exitKeys == 1) {
        EXPECT_EQ(status, 0) << "scan " << int(scan);
      } else {
        EXPECT_FALSE(status) << "scan " << int(scan);
      }
    }
  }
}

TEST_F(WatchdogTest, AltHHangsUpAndEnds) {
  Open();
  fake.console.Alt(0x23);
  ASSERT_EQ(EndStatus([this] { doorkit::DoorGetKey(door); }), 0);
  EXPECT_EQ(fake.caller->dtr, (std::vector<bool>{false, true}));
  EXPECT_EQ(fake.system.Elapsed(), 55);
}

TEST_F(WatchdogTest, OtherAltKeysAreDiscarded) {
  Open();
  fake.console.Alt(0x1E);  // Alt-A
  fake.console.Type("b");
  EXPECT_EQ(doorkit::DoorGetKey(door), "b");
}

TEST_F(WatchdogTest, MinuteKeysMoveTheClockOnlyWhenAllowed) {
  call.Number(NumberId::StatusLineOn) = 1;
  for (int timeKeys : {0, 1}) {
    call.Number(NumberId::SysopTimeKeys) = static_cast<int16_t>(timeKeys);
    Open();
    fake.console.Alt(0x83);  // Alt-=, in the first minute of the call
    fake.console.Type("a");
    ASSERT_FALSE(EndStatus([this] { EXPECT_EQ(doorkit::DoorGetKey(door), "a"); }));
    EXPECT_EQ(Row25().substr(71, 5), timeKeys ? " 301m" : " 300m") << "time keys " << timeKeys;
    // Alt-minus takes 1,080 ticks each time, a little less than a minute.
    for (int i = 0; i < 3; ++i) fake.console.Alt(0x82);
    fake.console.Type("a");
    doorkit::DoorGetKey(door);
    EXPECT_EQ(Row25().substr(71, 5), timeKeys ? " 299m" : " 300m") << "time keys " << timeKeys;
  }
}

TEST_F(WatchdogTest, NoSysopKeysWhileTheShellRuns) {
  Open();
  CallOf(door).Watch.InShell = 1;
  fake.console.Alt(0x2D);
  doorkit::WatchdogPoll(door);
  CallOf(door).Watch.InShell = 0;
  EXPECT_TRUE(fake.console.KeyWaiting());
}

TEST_F(WatchdogTest, SetInactivityLimitTakesMinutes) {
  OpenOnASecond();
  doorkit::SetInactivityLimit(door, 1);
  int64_t start = Now();
  ASSERT_EQ(EndStatus([this] { doorkit::DoorGetKey(door); }), 0);
  EXPECT_EQ(Now() - start, 61 * 18 + 54 + 55);
}

// What an idle key wait did, and in which ticks: every write to the
// caller, every change of the status row, every run of a timer's job, and
// the end of the call.
struct IdleRun {
  std::vector<fakes::FakeStream::Written> Writes;
  std::vector<std::pair<int64_t, std::string>> StatusRows;
  std::vector<int64_t> TimerRuns;
  std::optional<int> Status;
  int64_t EndTick = 0;
  int Waits = 0;
};

struct IdleCase {
  const char* Name;
  const char* Minutes;
  int StatusLine = 0;
  int32_t TicksBeforeMidnight = 0;  // 0: the call starts mid-day
  bool CarrierAskedOnly = false;
};

// Runs one key wait that nobody answers until the call ends, on a clock
// that steps a tick per wait or that sleeps as long as the door asks.
IdleRun RunIdle(const IdleCase& c, bool sleeps) {
  fakes::FakePlatform fake;
  doorkit::Door door{fake.Os()};
  doorkit::DoorCall call = testdoor::TestDoorCall();
  call.Text(TextId::MinutesText) = c.Minutes;
  call.Number(NumberId::StatusLineOn) = static_cast<int16_t>(c.StatusLine);
  if (c.TicksBeforeMidnight)
    fake.system.Advance(platform::TicksPerDay - fake.system.BiosTicks() - c.TicksBeforeMidnight);
  fake.caller->carrierAskedOnly = c.CarrierAskedOnly;
  int16_t portMode = 1, flowControl = 0, irqLine = 0;
  doorkit::DoorOpen(door, call, portMode, flowControl, irqLine);
  IdleRun run;
  doorkit::DoorAddTimer(door, 5, [&] { run.TimerRuns.push_back(fake.system.Elapsed()); });
  fake.console.onDraw = [&] {
    std::string row = fake.Row(25);
    if (run.StatusRows.empty() || run.StatusRows.back().second != row)
      run.StatusRows.emplace_back(fake.system.Elapsed(), row);
  };
  fake.system.sleeps = sleeps;
  fake.system.waits = 0;
  run.Status = EndStatus([&] { doorkit::DoorGetKey(door); });
  run.Writes = fake.caller->writes;
  run.EndTick = fake.system.Elapsed();
  run.Waits = fake.system.waits;
  return run;
}

TEST(IdleWait, ASleepingDoorActsInTheSameTicksAsOneThatLooksOnEveryTick) {
  const IdleCase cases[] = {
      {"inactivity warning and time-out", "300"},
      {"time warning and limit, status line minutes", "3", 1},
      {"over midnight", "300", 1, 2000},
      {"a carrier that must be asked for", "300", 0, 0, true},
  };
  for (const IdleCase& c : cases) {
    SCOPED_TRACE(c.Name);
    IdleRun stepped = RunIdle(c, false);
    IdleRun sleeping = RunIdle(c, true);
    ASSERT_EQ(stepped.Status, 0);
    EXPECT_EQ(sleeping.Status, 0);
    EXPECT_EQ(sleeping.Writes, stepped.Writes);
    EXPECT_EQ(sleeping.StatusRows, stepped.StatusRows);
    EXPECT_EQ(sleeping.TimerRuns, stepped.TimerRuns);
    EXPECT_EQ(sleeping.EndTick, stepped.EndTick);
    if (c.CarrierAskedOnly) {
      // Asked on every tick of the key wait; only the closing pauses sleep.
      EXPECT_GT(sleeping.Waits, stepped.Waits * 9 / 10);
    } else {
      // A wake for each timer run, each watchdog and the closing pauses.
      EXPECT_LE(sleeping.Waits, static_cast<int>(sleeping.TimerRuns.size()) + 12) << stepped.Waits;
    }
  }
}

}  // namespace

namespace {

// Every way out tells the door's hook why, once, and a signal during an
// ending that is under way changes nothing.
TEST(CallEnding, TheHookHearsWhyTheCallEnded) {
  using doorkit::DoorEnd;
  struct Case {
    const char* name;
    std::function<void(fakes::FakePlatform&, doorkit::Door&)> act;
    DoorEnd want;
  } cases[] = {
      {"door's own close", [](auto&, doorkit::Door& d) { doorkit::DoorClose(d); }, DoorEnd::Quit},
      {"carrier", [](fakes::FakePlatform& p, auto&) { p.caller->carrier = false; }, DoorEnd::Carrier},
      {"SIGHUP", [](fakes::FakePlatform& p, auto&) { p.system.stopRequested = p.system.stopIsHangUp = true; },
       DoorEnd::Hangup},
      {"SIGTERM", [](fakes::FakePlatform& p, auto&) { p.system.stopRequested = true; }, DoorEnd::Signal},
      {"Alt-X", [](fakes::FakePlatform& p, auto&) { p.console.Alt(0x2D); }, DoorEnd::Sysop},
      {"Alt-H", [](fakes::FakePlatform& p, auto&) { p.console.Alt(0x23); }, DoorEnd::Sysop},
      {"time", [](fakes::FakePlatform& p, auto&) { p.system.Advance(31 * 1092); }, DoorEnd::Time},
      {"inactivity", [](auto&, auto&) {}, DoorEnd::Inactivity},
      {"carrier, then a signal", [](fakes::FakePlatform& p, auto&) {
         p.caller->carrier = false;
         p.system.After(5, [&p] { p.system.stopRequested = true; });
       }, DoorEnd::Carrier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakePlatform platform;
    doorkit::Door door(platform.Os());
    doorkit::DoorCall settings = testdoor::TestDoorCall();
    settings.Text(doorkit::TextId::MinutesText) = "30";
    int16_t mode = 1, flow = 0, irq = 0;
    doorkit::DoorOpen(door, settings, mode, flow, irq);
    std::vector<DoorEnd> heard;
    door.OnClose = [&](DoorEnd end) { heard.push_back(end); };
    EXPECT_EQ(EndStatus([&] {
                c.act(platform, door);
                doorkit::DoorGetKey(door);
              }),
              0);
    EXPECT_EQ(heard, std::vector<DoorEnd>{c.want});
  }
}

}  // namespace
