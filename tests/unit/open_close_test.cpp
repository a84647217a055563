/*
 * Opens and closes a door against a fake caller, clock and screen, and checks what the kit records
 * about the call, sends to the caller and shows locally. The call settings and port mode must be
 * set before Open(), which passes them in and may rewrite portMode. Open() leaves nothing for
 * TakeSent, so later checks see just the bytes of the step under test. Closing ends in an exit
 * status instead of a plain return, so it runs inside EndStatus, after which the screen and caller
 * can still be examined.
 */
#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/open_close.h"
#include "doorkit/output/output_parts_internal.h"

#include <gtest/gtest.h>

#include <string>

#include "call_fixture.h"
#include "doorkit/classic.h"

namespace {

using calltest::CallTest;
using calltest::NumberId;
using calltest::TextId;
using fakes::EndStatus;

class OpenCloseTest : public CallTest {};

TEST_F(OpenCloseTest, TextNumber) {
  // Leading blanks are skipped, reading stops at the first character that does not fit, and text
  // without digits gives 0. "&H" in either case starts hexadecimal: 1F is 16 + 15 = 31. 70000
  // shows that the result is wider than 16 bits.
  const std::pair<const char*, int32_t> cases[] = {
      {"300", 300}, {"  42", 42},  {"-5", -5},     {"12abc", 12}, {"", 0},
      {"abc", 0},   {"-", 0},      {"&H1F", 31},   {"&hff", 255}, {" 70000", 70000},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(doorkit::TextNumber(text), value) << text;
}

TEST_F(OpenCloseTest, ASerialCallWithoutFossilDrivesThePortDirectly) {
  portMode = 0;  // a FOSSIL asked for
  Open();
  EXPECT_EQ(portMode, 1);
  EXPECT_EQ(CallOf(door).Call.KitPortMode, 0);
  EXPECT_EQ(CallOf(door).Call.LocalCall, 0);
  EXPECT_EQ(door.Settings.Text(TextId::ConnectionText), "38400 BAUD");
  EXPECT_EQ(fake.caller->reacquires, 1);
  EXPECT_EQ(CallOf(door).Call.SavedPort, 1);
  doorkit::DoorSend(door, "hello");
  EXPECT_EQ(TakeSent(), "hello");
}

TEST_F(OpenCloseTest, OpeningClearsBothScreens) {
  fake.video.Bytes[0] = 'Z';
  Open();
  EXPECT_EQ(fake.Row(1)[0], ' ');
  // Opened a second time directly, because Open() has already taken the bytes of the first
  // opening.
  doorkit::DoorOpen(door, call, portMode, flowControl, irqLine);
  EXPECT_EQ(TakeSent(), "\x1B[0m\x1B[2J\x1B[H");
}

TEST_F(OpenCloseTest, AStreamMakesTheCallRemoteWhateverThePort) {
  call.Text(TextId::PortText) = "0";
  Open();
  EXPECT_EQ(CallOf(door).Call.LocalCall, 0);
  EXPECT_EQ(portMode, 1);
  EXPECT_EQ(CallOf(door).Call.SavedPort, 1);
  doorkit::DoorSend(door, "x");
  EXPECT_EQ(TakeSent(), "x");
}

TEST_F(OpenCloseTest, PortModeOtherThanZeroOrOneOpensNothing) {
  portMode = 2;
  Open();
  // -1 stands for no port, as in a local call, so the send below reaches nobody.
  EXPECT_EQ(CallOf(door).Call.KitPortMode, -1);
  doorkit::DoorSend(door, "x");
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(OpenCloseTest, TheNormalEndHandsTheCallerBack) {
  Open();
  // The status must be 0 before the rest is worth checking, hence the ASSERT.
  ASSERT_EQ(EndStatus([this] { doorkit::DoorClose(door); }), 0);
  EXPECT_EQ(TakeSent(), "\x1B[0m");
  EXPECT_EQ(fake.caller->releases, 1);
  EXPECT_TRUE(fake.caller->dtr.empty());  // not hung up
  EXPECT_EQ(Row25().find("  Returning to BBS..."), 28u);  // column (80 - 21) / 2
}

TEST_F(OpenCloseTest, APlainTextCallerGetsNoResetAtTheEnd) {
  OpenAt(0);
  ASSERT_EQ(EndStatus([this] { doorkit::DoorClose(door); }), 0);
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(OpenCloseTest, ALocalCallClearsTheScreenAtTheEnd) {
  OpenLocal();
  EXPECT_EQ(portMode, -1);
  EXPECT_EQ(CallOf(door).Call.KitPortMode, -1);
  doorkit::DoorSend(door, "\x1B[10;10Hleft over");
  ASSERT_EQ(EndStatus([this] { doorkit::DoorClose(door); }), 0);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(fake.Row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(fake.video.CursorRow, 1);
  EXPECT_EQ(fake.video.CursorCol, 1);
}

TEST_F(OpenCloseTest, TwentyFiveRowsTurnTheStatusLineOff) {
  call.Number(NumberId::StatusLineOn) = 1;
  // 30 rows are cut to 25. The text window then reaches down to row 25, which leaves no row for a
  // status line although it was asked for.
  call.Number(NumberId::ScreenRows) = 30;
  Open();
  EXPECT_EQ(CallOf(door).Call.ScreenRows, 25);
  EXPECT_EQ(door.Settings.Number(NumberId::StatusLineOn), 0);
  EXPECT_EQ(Row25(), std::string(80, ' '));
  EXPECT_EQ(OutputOf(door).Screen.WindowBottom, 25);
}

TEST_F(OpenCloseTest, TheKitKeepsItsOwnCopyOfTheSettings) {
  Open();
  // Changed after the opening, so it does not reach the kit's copy; the setters below do.
  call.Text(TextId::ReturningText) = "changed";
  // Text 17 is the closing message and number 8 the colour of its row. Indexes 0 and 38 for texts,
  // and 0 and 21 for numbers, are out of range and are passed to show that they do no harm.
  doorkit::SetDoorText(door, 17, "BYE NOW");
  doorkit::SetDoorText(door, 0, "ignored");
  doorkit::SetDoorText(door, 38, "ignored");
  doorkit::SetDoorNumber(door, 8, 0x4E);
  doorkit::SetDoorNumber(door, 0, 1);
  doorkit::SetDoorNumber(door, 21, 1);
  ASSERT_EQ(EndStatus([this] { doorkit::DoorClose(door); }), 0);
  EXPECT_NE(Row25().find("BYE NOW"), std::string::npos);
  EXPECT_EQ(fake.AttrAt(25, 1), 0x4E);
}

TEST_F(OpenCloseTest, SettersAndEmulation) {
  OpenAt(2);
  EXPECT_EQ(doorkit::GetEmulationLevel(door), 2);
  doorkit::DoorSetEmulation(door, 1);
  EXPECT_EQ(doorkit::GetEmulationLevel(door), 1);
  doorkit::SetSysopExitKeys(door, 0);
  doorkit::SetSysopTimeKeys(door, 0);
  doorkit::SetWatchCarrier(door, 0);
  EXPECT_EQ(door.Settings.Number(NumberId::SysopExitKeys), 0);
  EXPECT_EQ(door.Settings.Number(NumberId::SysopTimeKeys), 0);
  EXPECT_EQ(door.Settings.Number(NumberId::WatchCarrier), 0);
}

TEST_F(OpenCloseTest, DetectRipTakesThreeBytesAndFlushesTheRest) {
  Open();
  // The answer comes 3 ticks after the query, well inside the 18-tick wait. "RIP" is enough to
  // decide; the other bytes must be flushed or the door would read them as keys.
  fake.system.After(3, [this] { fake.caller->Type("RIPSCRIP015400"); });
  EXPECT_EQ(doorkit::DetectRip(door), 1);
  EXPECT_EQ(TakeSent(), "\x1B[!\b");
  EXPECT_EQ(doorkit::DoorPollKey(door), "");
}

TEST_F(OpenCloseTest, DetectRipWithoutAnAnswerCostsEighteenTicks) {
  Open();
  EXPECT_EQ(doorkit::DetectRip(door), 0);
  EXPECT_EQ(fake.system.Elapsed(), 18);
}

TEST_F(OpenCloseTest, ReadAnswerStopsAtItsCount) {
  Open();
  fake.caller->Type("ABCDE");
  EXPECT_EQ(doorkit::ReadAnswer(door, 2), "AB");
  EXPECT_EQ(doorkit::DoorPollKey(door), "C");
}

TEST_F(OpenCloseTest, RunningAProgramReleasesAndRetakesTheCaller) {
  Open();
  doorkit::DoorRunProgram(door, "echo hi");
  EXPECT_EQ(fake.system.commands, std::vector<std::string>{"echo hi"});
  EXPECT_EQ(fake.caller->releases, 1);
  // One from the opening, one after the program has ended.
  EXPECT_EQ(fake.caller->reacquires, 2);
  EXPECT_TRUE(fake.caller->dtr.empty());
  doorkit::DoorSend(door, "back");
  EXPECT_EQ(TakeSent(), "back");
}

TEST_F(OpenCloseTest, FatalShowsItsMessageAndCloses) {
  Open();
  ASSERT_EQ(EndStatus([&] { doorkit::DoorFatal(door, "no wall file"); }), 0);
  EXPECT_EQ(fake.Row(2).substr(0, 19), "Error: no wall file");
  EXPECT_EQ(fake.caller->releases, 1);
  // The message is for the local screen; the caller is not sent it.
  EXPECT_TRUE(TakeSent().find("no wall file") == std::string::npos);
}

TEST_F(OpenCloseTest, TimersRunFromTheKitsWaits) {
  Open();
  int runs = 0;
  doorkit::DoorAddTimer(door, 5, [&] { ++runs; });
  // 5 seconds are 5 x 18.2 = 91 ticks, so the job falls due at 91, 182 and 273. The key at tick
  // 278 ends the wait long before a fourth run at 364.
  fake.system.After(91 * 3 + 5, [this] { fake.caller->Type("k"); });
  doorkit::DoorGetKey(door);
  EXPECT_EQ(runs, 3);
}

TEST_F(OpenCloseTest, ATimerJobThatSendsDoesNotRunItselfAgain) {
  Open();
  int runs = 0;
  doorkit::DoorAddTimer(door, 1, [&] {
    ++runs;
    doorkit::DoorSend(door, "tick");
  });
  // 20 ticks is just over the one second of the timer, so the job is due once. The empty send is
  // what runs it, and the job's own send passes the same timer check while the job is still
  // running.
  fake.system.Advance(20);
  doorkit::DoorSend(door, "");
  EXPECT_EQ(runs, 1);
}

}  // namespace
