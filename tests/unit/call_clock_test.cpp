/*
 * Drives a call's clock by advancing the fake system's ticks and reads the outcome from row 25 of
 * the fake screen. Tests change `call` first, because DoorOpen hands the settings to the door,
 * then open, advance and send a status tick. That tick both redraws the minutes and ends the call
 * once its time is up, so tests that expect an end run it inside EndStatus. A minute is 1092
 * ticks, at about 18.2 a second.
 */
#include "doorkit/call/call_clock.h"
#include "doorkit/call/call_parts_internal.h"

#include <gtest/gtest.h>

#include <string>

#include "call_fixture.h"
#include "doorkit/call/clock_count.h"
#include "doorkit/call/status_line.h"
#include "doorkit/classic.h"
#include "doorkit/output/output_parts_internal.h"

namespace {

using calltest::CallTest;
using calltest::NumberId;
using calltest::TextId;
using fakes::EndStatus;

class ClockTest : public CallTest {
 protected:
  // Runs before the test body, so a test that wants the line off can still clear the setting
  // before it opens the call.
  void SetUp() override { call.Number(NumberId::StatusLineOn) = 1; }
  // The minutes field after `ticks` more ticks.
  std::string FieldAfter(int64_t ticks) {
    fake.system.Advance(ticks);
    doorkit::StatusUpdate(door, doorkit::StatusMode::Tick);
    // Columns 72 to 80, the last nine cells of the row.
    return Row25().substr(71, 9);
  }
  std::string Field() { return FieldAfter(0); }
};

// The field shows whole minutes left plus one. With 59 seconds left, 59 / 60 + 1 gives 1; with -1
// second, the division truncates to 0 and the field still says 1.
TEST_F(ClockTest, MinuteDisplay) {
  const struct {
    const char* minutes;
    int64_t ticks;
    const char* field;
  } cases[] = {
      {"300", 0, " 300m    "},
      {"1", 0, " 1m      "},     // 59 seconds left
      {"1", 1092, " 1m      "},  // -1 second left: -1 / 60 is 0
      {"1", 1101, " 1m      "},  // -27 ticks are still -1 s
  };
  for (const auto& c : cases) {
    fakes::FakePlatform platform;
    doorkit::Door d(platform.Os());
    // The fixture sets this only for its own door. Left on Auto, the opening could ask the
    // encoding question and use up ticks the cases count on.
    OutputOf(d).Emulation.Encoding = doorkit::CallerEncoding::Cp437;
    doorkit::DoorCall settings = call;
    settings.Text(TextId::MinutesText) = c.minutes;
    int16_t mode = 1, flow = 0, irq = 0;
    doorkit::DoorOpen(d, settings, mode, flow, irq);
    platform.system.Advance(c.ticks);
    doorkit::StatusUpdate(d, doorkit::StatusMode::Tick);
    EXPECT_EQ(platform.Row(25).substr(71, 9), c.field) << c.minutes << " minutes, " << c.ticks << " ticks";
  }
}

// The first interface's mode numbers (doorkit/classic.h) against the names.
TEST_F(ClockTest, NumberedStatusModesDoWhatTheirNamesDo) {
  Open();
  const std::string drawn = Row25();
  // Blank rows show exactly which cells each mode draws. The order matters: mode 7 has to be tried
  // while the row is still empty, and mode 1 last, as it fills everything.
  doorkit::StatusClearRows(door);
  doorkit::StatusUpdate(door, 7);  // no mode of its own: nothing is drawn
  EXPECT_EQ(Row25(), std::string(80, ' '));
  doorkit::StatusUpdate(door, 0);  // the tick: the minutes alone
  EXPECT_EQ(Row25(), std::string(71, ' ') + drawn.substr(71));
  doorkit::StatusUpdate(door, 1);  // the whole line
  EXPECT_EQ(Row25(), drawn);
}

TEST_F(ClockTest, TheCallEndsAtTheFirstTickBelowMinusOneSecond) {
  call.Text(TextId::MinutesText) = "1";
  Open();
  EXPECT_EQ(doorkit::SecondsLeft(door), 59);
  fake.system.Advance(1101);
  EXPECT_EQ(doorkit::SecondsLeft(door), -1);
  // At -1 second the tick must still return; one more tick of the system brings -2, and the next
  // update ends the call with status 0.
  doorkit::StatusUpdate(door, doorkit::StatusMode::Tick);
  fake.system.Advance(1);
  EXPECT_EQ(doorkit::SecondsLeft(door), -2);
  EXPECT_EQ(EndStatus([this] { doorkit::StatusUpdate(door, doorkit::StatusMode::Tick); }), 0);
}

// Millions of minutes are a long call, not an overflow that ends it.
TEST_F(ClockTest, AHugeGrantGivesANormalCall) {
  // 3,000,000 minutes are 180,000,000 seconds, which fit 32 signed bits, but about 3.3 billion
  // ticks, which do not. The second grant is the largest signed 32-bit number, so even its seconds
  // do not fit.
  for (const char* minutes : {"3000000", "2147483647"}) {
    SCOPED_TRACE(minutes);
    fakes::FakePlatform platform;
    doorkit::Door d(platform.Os());
    doorkit::DoorCall settings = call;
    settings.Text(TextId::MinutesText) = minutes;
    int16_t mode = 1, flow = 0, irq = 0;
    doorkit::DoorOpen(d, settings, mode, flow, irq);
    platform.system.Advance(5000);
    EXPECT_EQ(EndStatus([&] { doorkit::StatusUpdate(d, doorkit::StatusMode::Tick); }), std::nullopt);
    EXPECT_GT(doorkit::SecondsLeft(d), 100000000);
    EXPECT_GT(doorkit::MinutesLeft(d), 2000000);
  }
  call.Text(TextId::MinutesText) = "3000000";
  Open();
  // A space, seven digits and the "m" fill the nine cells exactly.
  EXPECT_EQ(Field(), " 3000000m");
}

TEST_F(ClockTest, AShorterFieldLeavesTheLongerOnesLastCell) {
  call.Text(TextId::MinutesText) = "100";
  Open();
  EXPECT_EQ(Field(), " 100m    ");
  // " 99m" covers four cells where " 100m" covered five, so the old "m" stays in the fifth.
  EXPECT_EQ(FieldAfter(1092), " 99mm    ");
}

TEST_F(ClockTest, APausedClockShowsPausedAndDropsCellsPastTheScreen) {
  Open();
  doorkit::ClockPause(door);
  EXPECT_EQ(Field(), "  [PAUSED");  // the tenth byte falls past the last cell
  EXPECT_EQ(door.Settings.Number(NumberId::ClockRunning), 0);
}

TEST_F(ClockTest, WithTheStatusLineOffTicksDrawNothingButNoticesStillShow) {
  call.Number(NumberId::StatusLineOn) = 0;
  Open();
  EXPECT_EQ(Row25(), std::string(80, ' '));
  doorkit::StatusUpdate(door, doorkit::StatusMode::Redraw);
  EXPECT_EQ(Row25(), std::string(80, ' '));
  doorkit::StatusMessage(door, "14 characters!");
  // Offset 32 leaves 32 blanks before the 14 characters and 34 after them.
  EXPECT_EQ(Row25().find("14 characters!"), 32u);  // column 33
  // Column 1 lies outside the text, so this shows that the notice colours the whole row.
  EXPECT_EQ(fake.AttrAt(25, 1), 0x1F);
  doorkit::StatusMessage(door, "");
  EXPECT_EQ(Row25(), std::string(80, ' '));
  EXPECT_EQ(fake.AttrAt(25, 80), 0x1F);
}

TEST_F(ClockTest, FullRedrawLaysOutTheStatusRows) {
  call.Number(NumberId::ScreenRows) = 23;
  Open();
  EXPECT_EQ(fake.Row(24).substr(0, 6), "ROW 24");
  EXPECT_EQ(Row25().substr(1, 4), "LEFT");
  EXPECT_EQ(Row25().substr(39, 10), "38400 BAUD");
  EXPECT_EQ(Row25().substr(71, 5), " 300m");
}

TEST_F(ClockTest, ALocalCallShowsTheLocalText) {
  OpenLocal();
  // DoorOpen writes the mode back through its argument; the fixture started it at 1.
  EXPECT_EQ(portMode, -1);
  EXPECT_EQ(Row25().substr(39, 10), "LOCAL CALL");
}

TEST_F(ClockTest, DirectWriteWrapsRowsAndDropsWhatFallsOffTheScreen) {
  doorkit::DirectWrite(door, "abc", 1, 79, 0x21);
  EXPECT_EQ(fake.Row(1).substr(78, 2), "ab");
  EXPECT_EQ(fake.Row(2)[0], 'c');
  doorkit::DirectWrite(door, "xyz", 25, 79, 0x21);
  EXPECT_EQ(Row25().substr(78, 2), "xy");
  // A and B would land in columns -1 and 0 and are dropped, so C is the first to reach a cell.
  doorkit::DirectWrite(door, "ABC", 1, -1, 0x21);  // before the first cell
  EXPECT_EQ(fake.Row(1)[0], 'C');
  EXPECT_EQ(OutputOf(door).Screen.CursorRow, 1);
  EXPECT_EQ(OutputOf(door).Screen.Attribute, 7);
}

TEST_F(ClockTest, ACallOverMidnightKeepsItsMinutes) {
  call.Text(TextId::MinutesText) = "10";
  // Puts the BIOS tick count one minute short of the end of its day, so the first advance below
  // lands on midnight.
  fake.system.Advance(platform::TicksPerDay - fake.system.BiosTicks() - 1092);  // 23:59
  Open();
  fake.system.timeOfDay = {1, 0, 0};  // a wall-clock step moves nothing
  EXPECT_EQ(FieldAfter(1092).substr(0, 3), " 9m");  // just past midnight
  EXPECT_EQ(FieldAfter(1092).substr(0, 3), " 8m");
  // No time passes during these ticks. If each one added the day again, MidnightTicks would grow
  // past a single ClockDayTicks.
  for (int i = 0; i < 5; ++i) doorkit::StatusUpdate(door, doorkit::StatusMode::Tick);
  EXPECT_EQ(CallOf(door).Clock.MidnightTicks, doorkit::ClockDayTicks);  // corrected once
  EXPECT_EQ(FieldAfter(1092).substr(0, 3), " 7m");
}

TEST_F(ClockTest, AMinuteGivenEarlyInTheCallDoesNotEndIt) {
  Open();
  fake.system.Advance(100);
  // 100 - 1080 leaves about -980 ticks elapsed. A negative count must not be taken for a passed
  // midnight, which would add a whole day and use up the 300 minutes.
  doorkit::ClockAdjust(door, -1080);
  EXPECT_LT(doorkit::ClockElapsed(door), 0);
  // The optional is tested for presence, so an end with status 0 fails here too.
  ASSERT_FALSE(EndStatus([this] { EXPECT_EQ(Field(), " 301m    "); }));
  EXPECT_EQ(CallOf(door).Clock.MidnightTicks, 0);
}

TEST_F(ClockTest, AChatGivesBackTheMinutesItTook) {
  call.Text(TextId::MinutesText) = "50";
  Open();
  doorkit::ClockPause(door);
  EXPECT_EQ(Field(), "  [PAUSED");
  EXPECT_EQ(FieldAfter(20 * 1092), "  [PAUSED");
  doorkit::ClockResume(door);
  EXPECT_EQ(Field().substr(0, 4), " 50m");
}

TEST_F(ClockTest, ASecondPauseKeepsWhatTheFirstGaveBack) {
  call.Text(TextId::MinutesText) = "50";
  Open();
  doorkit::ClockPause(door);
  fake.system.Advance(20 * 1092);
  doorkit::ClockResume(door);
  EXPECT_EQ(FieldAfter(10 * 1092).substr(0, 4), " 40m");
  doorkit::ClockPause(door);
  fake.system.Advance(5 * 1092);
  doorkit::ClockResume(door);
  // 35 minutes have passed and the pauses gave back 20 + 5, so 50 - 10 = 40 remain. Had the second
  // pause replaced the first one's credit, the field would say 20.
  EXPECT_EQ(Field().substr(0, 4), " 40m");
}

TEST_F(ClockTest, ThePausedClockStillKeepsTheLimit) {
  call.Text(TextId::MinutesText) = "2";
  Open();
  doorkit::ClockPause(door);
  // Three minutes pass on a grant of two without a resume, so nothing has been given back when the
  // tick checks the time.
  EXPECT_EQ(EndStatus([this] { FieldAfter(3 * 1092); }), 0);
}

TEST_F(ClockTest, SetMinutesLeftCountsFromNow) {
  Open();
  fake.system.Advance(5000);
  doorkit::SetMinutesLeft(door, 12);
  EXPECT_EQ(Field().substr(0, 4), " 12m");
  // 5000 ticks are about 275 seconds: 17999 - 275 = 17724, and 17724 / 60 + 1 = 296. The 12
  // minutes set above change the field but not this count.
  EXPECT_EQ(doorkit::MinutesLeft(door), 296);  // counts from the granted minutes
}

}  // namespace
