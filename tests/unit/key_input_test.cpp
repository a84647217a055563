/*
 * Drives the door's key functions with a faked platform: fake.console is the sysop's keyboard,
 * fake.caller the remote side, and fake.system a clock that counts ticks. Keys are typed at once
 * or scheduled with After, and the tests then check which key comes out, what is left unread and
 * how many ticks went by. DoorReadKey decodes the caller's escape sequences, whereas DoorPollKey
 * and DoorGetKey hand over single bytes.
 */
#include "doorkit/call/key_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call_fixture.h"

namespace {

using calltest::CallTest;
using namespace std::string_literals;

class KeyInputTest : public CallTest {
 protected:
  void SetUp() override { Open(); }
};

TEST_F(KeyInputTest, PollGivesTheLocalKeyFirst) {
  fake.console.Type("s");
  fake.caller->Type("c");
  EXPECT_EQ(doorkit::DoorPollKey(door), "s");
  EXPECT_EQ(doorkit::DoorPollKey(door), "c");
  EXPECT_EQ(doorkit::DoorPollKey(door), "");
}

TEST_F(KeyInputTest, ReadKeyDecodesTheCallersCursorKeys) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x1B[A", doorkit::KeyUp},    {"\x1B[B", doorkit::KeyDown}, {"\x1B[C", doorkit::KeyRight},
      {"\x1B[D", doorkit::KeyLeft},  {"\x1B[H", doorkit::KeyHome}, {"\x1B[K", doorkit::KeyEnd},
      {"\x1B[Z", ""},                {"\x1Bx", ""},                 {"q", "q"},
      // Sequences the table does not name are read whole: none leaves its
      // tail ("~", "1~", ";5A") to be read as typing.
      {"\x1B[1~", ""},               {"\x1B[3~", ""},               {"\x1B[11~", ""},
      {"\x1B[1;5A", ""},             {"\x1BOA", ""},                {"\x1B[F", ""},
  };
  for (const auto& [bytes, key] : cases) {
    fake.caller->Type(bytes);
    EXPECT_EQ(doorkit::DoorReadKey(door), key) << bytes.substr(1);
    EXPECT_EQ(doorkit::DoorPollKey(door), "") << "left over after " << bytes.substr(1);
  }
}

// The lone Escape is used up by the first read, so a "[A" that arrives later no longer forms a
// cursor key.
TEST_F(KeyInputTest, ALoneEscapeIsDroppedAndWhatFollowsLaterIsOrdinary) {
  fake.caller->Type("\x1B");
  EXPECT_EQ(doorkit::DoorReadKey(door), "");
  fake.caller->Type("[A");
  EXPECT_EQ(doorkit::DoorReadKey(door), "[");
  EXPECT_EQ(doorkit::DoorReadKey(door), "A");
}

TEST_F(KeyInputTest, ASequenceArrivingWithinTheTickStillDecodes) {
  fake.caller->Type("\x1B");
  fake.system.After(1, [this] { fake.caller->Type("[B"); });
  EXPECT_EQ(doorkit::DoorReadKey(door), doorkit::KeyDown);
}

// ESC [ and nothing more for three seconds: the sequence gets about a
// second, and what comes after it is typing.
TEST_F(KeyInputTest, AStalledSequenceEndsAfterASecond) {
  fake.caller->Type("\x1B[");
  // At about 18 ticks a second, 54 ticks are the three seconds; the limit of 20 below allows a
  // little over one.
  fake.system.After(54, [this] { fake.caller->Type("A"); });
  EXPECT_EQ(doorkit::DoorReadKey(door), "");
  EXPECT_LE(fake.system.Elapsed(), 20);
  EXPECT_EQ(doorkit::DoorGetKey(door), "A");
}

TEST_F(KeyInputTest, ReadKeyPassesTheSevenKeyTextsAndDropsOtherExtendedKeys) {
  fake.console.Extended(0x3B);  // F1
  fake.console.Extended(0x53);  // Delete
  fake.console.Extended(0x48);  // Up
  // A dropped key still uses up one read and gives the empty string, so three keys take three
  // calls.
  EXPECT_EQ(doorkit::DoorReadKey(door), "");
  EXPECT_EQ(doorkit::DoorReadKey(door), doorkit::KeyDelete);
  EXPECT_EQ(doorkit::DoorReadKey(door), doorkit::KeyUp);
}

TEST_F(KeyInputTest, GetKeyBlocksUntilAKeyArrives) {
  fake.system.After(40, [this] { fake.caller->Type("k"); });
  EXPECT_EQ(doorkit::DoorGetKey(door), "k");
  EXPECT_EQ(fake.system.Elapsed(), 40);
  // At least one wait for each tick that passed shows that the loop hands time back while it is
  // idle.
  EXPECT_GE(fake.system.waits, 40);
}

TEST_F(KeyInputTest, TheCallersEscapeAndALetterNeverReachTheSysopKeys) {
  // ESC x, h, j and c from the caller are caller bytes, not Alt keys.
  fake.caller->Type("\x1Bh\x1Bx");
  EXPECT_EQ(doorkit::DoorGetKey(door), "\x1B");
  EXPECT_EQ(doorkit::DoorGetKey(door), "h");
  EXPECT_EQ(doorkit::DoorGetKey(door), "\x1B");
  EXPECT_EQ(doorkit::DoorGetKey(door), "x");
  // An Alt key that ended the call would have shown up as a change of the line's DTR.
  EXPECT_TRUE(fake.caller->dtr.empty());
}

TEST_F(KeyInputTest, InputWithin) {
  // With 0 the call only looks and never waits.
  EXPECT_EQ(doorkit::InputWithin(door, 0), 0);
  EXPECT_EQ(fake.system.waits, 0);
  EXPECT_EQ(doorkit::InputWithin(door, 5), 0);
  EXPECT_EQ(fake.system.Elapsed(), 5);
  fake.system.After(3, [this] { fake.console.Type("z"); });
  // The key arrives at the third of nine ticks; the result 1 says that input is there.
  EXPECT_EQ(doorkit::InputWithin(door, 9), 1);
  EXPECT_EQ(doorkit::DoorPollKey(door), "z");  // nothing is read by the wait
}

TEST_F(KeyInputTest, WaitTicksCountsChangesOfTheTickCount) {
  // The sign is ignored: -4 waits four ticks.
  doorkit::WaitTicks(door, -4);
  EXPECT_EQ(fake.system.Elapsed(), 4);
  doorkit::WaitTicks(door, 0);
  EXPECT_EQ(fake.system.Elapsed(), 4);
}

TEST_F(KeyInputTest, FlushInputEmptiesBothKeyboards) {
  fake.caller->Type("abc");
  fake.console.Type("de");
  doorkit::FlushInput(door);
  EXPECT_EQ(doorkit::InputWaiting(door), 0);
}

TEST_F(KeyInputTest, NarrowSendersReachOneOrBothSides) {
  doorkit::SendRaw(door, "raw");
  // Raw text goes to the caller alone and leaves the local cursor where it was, so "both" later
  // starts in the first column.
  EXPECT_EQ(fake.Row(1).substr(0, 3), "   ");
  doorkit::SendBoth(door, "both");
  doorkit::SendBell(door);
  EXPECT_EQ(TakeSent(), "rawboth\x07");
  EXPECT_EQ(fake.Row(1).substr(0, 4), "both");
}

TEST_F(KeyInputTest, MissingFileNoticePauses) {
  door.Settings.Number(calltest::NumberId::MissingFilePauseTicks) = 20;
  doorkit::MissingFileNotice(door);
  EXPECT_EQ(TakeSent(), "NO FILE\r\n");
  // The length of the pause comes from the setting, in ticks.
  EXPECT_EQ(fake.system.Elapsed(), 20);
}

}  // namespace
