/*
 * Checks the bytes the kit sends for text, colours, cursor moves and centring at terminal levels 0
 * (plain text), 1 (ANSI) and 2 (AVATAR), and when those bytes leave for the caller. What is sent
 * is also played on the local screen, whose cursor and attribute the kit reads back to work out
 * later moves and colour changes. Tests can therefore set the level or the attribute directly to
 * choose a starting state. TakeSent drops what has been collected so far, so it is called after
 * set-up output and before the step being measured. The last tests look at single writes and at
 * the stream itself to see when gathered output goes out.
 */
#include "doorkit/output/output_path.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "call_fixture.h"
#include "doorkit/call/call_end_internal.h"
#include "doorkit/call/chat_shell.h"
#include "doorkit/classic.h"
#include "doorkit/output/output_parts_internal.h"

namespace {

using calltest::CallTest;
using namespace std::string_literals;

class OutputPathTest : public CallTest {};

TEST_F(OutputPathTest, SendReachesTheCallerAndTheLocalScreen) {
  Open();
  doorkit::DoorSend(door, "\x1B[1;33mHi");
  EXPECT_EQ(TakeSent(), "\x1B[1;33mHi");
  EXPECT_EQ(fake.Row(1).substr(0, 2), "Hi");
  // 1;33 is bright yellow: 14 on black gives 0x0E.
  EXPECT_EQ(fake.AttrAt(1, 1), 0x0E);
  doorkit::DoorSendLine(door, "there");
  EXPECT_EQ(TakeSent(), "there\r\n");
  EXPECT_EQ(OutputOf(door).Screen.CursorRow, 2);
}

TEST_F(OutputPathTest, RepeatedSendsOfNothingSendNothingAndSkipTheStatusTick) {
  call.Text(calltest::TextId::MinutesText) = "0";  // any tick would end the call
  Open();
  int draws = fake.console.draws;
  // Enough ticks for a status update to be due, so a send that got as far as the tick would end
  // the call.
  fake.system.Advance(100);
  doorkit::DoorNewLines(door, 0);
  doorkit::DoorNewLines(door, -3);
  doorkit::DoorRubout(door, 0);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(fake.console.draws, draws);
}

TEST_F(OutputPathTest, LineEndsAndRuboutsRepeat) {
  Open();
  doorkit::DoorNewLines(door, 2);
  doorkit::DoorRubout(door, 2);
  EXPECT_EQ(TakeSent(), "\r\n\r\n\b \b\b \b");
}

// An attribute is background x 16 + foreground, with 8 added to the foreground for bright, so 0x1F
// is 15 on 1. Colours use the PC's numbering, in which red is 4 and blue 1; ANSI swaps the two,
// hence 31 and 44 in the expected codes.
struct ColourCase {
  int level, attribute, foreground, background;
  std::string expected;
};

TEST_F(OutputPathTest, ColourCodesSendOnlyWhatChanges) {
  // ANSI can drop bold only by a reset, which is why going from 0x1F to 7 on 1 sends both colours
  // again although the background stays the same. Going from 7 to 15 adds bold and repeats 37.
  // AVATAR sends the whole attribute in one byte, 1 x 16 + 14 = 0x1E, and plain text gets nothing.
  const ColourCase cases[] = {
      {1, 0x1F, 7, 1, "\x1B[0m\x1B[37m\x1B[44m"},  // the reset clears the background too
      {1, 0x17, 7, 1, ""},
      {1, 0x07, 15, 0, "\x1B[1m\x1B[37m"},
      {1, 0x07, 12, 4, "\x1B[1m\x1B[31m\x1B[41m"},
      {1, 0x07, 3, 0, "\x1B[36m"},
      {1, 0x0C, 9, 0, "\x1B[34m"},  // bright to bright needs no bold
      {1, 0x07, 7, 6, "\x1B[43m"},
      {2, 0x07, 14, 1, "\x16\x01\x1E"},
      {2, 0x1E, 14, 1, ""},
      {0, 0x07, 14, 1, ""},
  };
  for (const ColourCase& c : cases) {
    // Level and attribute are set for each case, so no row depends on the one before it.
    OutputOf(door).Emulation.Level = c.level;
    OutputOf(door).Screen.Attribute = c.attribute;
    EXPECT_EQ(doorkit::ColourCode(door, c.foreground, c.background), c.expected)
        << "level " << c.level << " attribute " << c.attribute << " colour " << c.foreground << "/"
        << c.background;
  }
}

TEST_F(OutputPathTest, ASecondColourOfTheSameKindSendsNothing) {
  OpenAt(1);
  doorkit::DoorColour(door, 12, 4);
  EXPECT_EQ(TakeSent(), "\x1B[1m\x1B[31m\x1B[41m");
  // 4 x 16 + 12 = 0x4C. The local screen has followed the codes just sent, and the second call
  // compares against this value.
  EXPECT_EQ(OutputOf(door).Screen.Attribute, 0x4C);
  doorkit::DoorColour(door, 12, 4);
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(OutputPathTest, ClearScreenByLevel) {
  Open();
  const std::pair<int, std::string> cases[] = {{0, "\f"}, {1, "\x1B[0m\x1B[2J\x1B[H"}, {2, "\f"}};
  // Plain text and AVATAR both clear with a form feed; ANSI resets the colour first, then clears
  // and homes the cursor.
  for (const auto& [level, expected] : cases) {
    OutputOf(door).Emulation.Level = level;
    doorkit::DoorClearScreen(door);
    EXPECT_EQ(TakeSent(), expected) << "level " << level;
  }
}

TEST_F(OutputPathTest, ResetColourOnlyForTerminalsWithColour) {
  Open();
  const std::pair<int, std::string> cases[] = {{0, ""}, {1, "\x1B[0m"}, {2, "\x16\x01\x07"s}};
  for (const auto& [level, expected] : cases) {
    OutputOf(door).Emulation.Level = level;
    doorkit::DoorResetColour(door);
    EXPECT_EQ(TakeSent(), expected) << "level " << level;
  }
}

// The cursor as a door reads it (DoorCursorRow, DoorCursorColumn).
TEST_F(OutputPathTest, GotoByLevel) {
  OpenAt(1);
  doorkit::DoorGotoXY(door, 5, 10);
  EXPECT_EQ(TakeSent(), "\x1B[5;10H");
  OutputOf(door).Emulation.Level = 2;
  // The cursor already stands at 5,10, yet the move is sent. AVATAR takes row and column as raw
  // bytes, here 5 and 10.
  doorkit::DoorGotoXY(door, 5, 10);
  EXPECT_EQ(TakeSent(), "\x16\x08\x05\x0A"s);
  EXPECT_EQ(doorkit::DoorCursorRow(door), 5);
  EXPECT_EQ(doorkit::DoorCursorColumn(door), 10);
}

TEST_F(OutputPathTest, PlainTextGotoMovesOnlyForward) {
  OpenAt(0);
  // Puts the cursor on row 3, column 1. Reaching 5,10 from there takes two line ends and nine
  // blanks.
  doorkit::DoorSend(door, "\r\n\r\n");
  TakeSent();
  doorkit::DoorGotoXY(door, 5, 10);
  EXPECT_EQ(TakeSent(), "\r\n\r\n" + std::string(9, ' '));
  EXPECT_EQ(doorkit::DoorCursorRow(door), 5);
  EXPECT_EQ(doorkit::DoorCursorColumn(door), 10);
  doorkit::DoorGotoXY(door, 2, 4);  // up and left: nothing to do
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(doorkit::DoorCursorRow(door), 5);
  EXPECT_EQ(doorkit::DoorCursorColumn(door), 10);
}

// Relative moves in each terminal's own terms. A plain-text caller moves
// right over the characters on its screen, sent again, and left by
// backspaces, which the local screen takes without erasing as the caller's
// terminal does; moves stop at the row's edges.
TEST_F(OutputPathTest, CursorMovesByLevel) {
  // Forward 4 and then 2 from column 1 ends on column 7, so plain text resends "hell" and "o ".
  // AVATAR has no relative form here and gets the target instead: row 2, column 5, then column 7.
  // Back 40 from column 4 is cut to three backspaces at plain text and to column 1 in AVATAR,
  // while ANSI gets the full 40 and leaves the stop at the edge to the terminal.
  const struct {
    int level;
    std::string forward, back, backPastTheEdge;
  } cases[] = {
      {0, "hello ", "\b\b\b", "\b\b\b"},
      {1, "\x1B[4C\x1B[2C", "\x1B[3D", "\x1B[40D"},
      {2, "\x16\x08\x02\x05\x16\x08\x02\x07"s, "\x16\x08\x02\x04"s, "\x16\x08\x02\x01"s},
  };
  for (const auto& c : cases) {
    OpenAt(c.level);
    doorkit::DoorSend(door, "\r\nhello world\r");
    TakeSent();
    doorkit::DoorCursorForward(door, 4);
    doorkit::DoorCursorForward(door, 2);
    EXPECT_EQ(TakeSent(), c.forward) << "level " << c.level;
    EXPECT_EQ(OutputOf(door).Screen.CursorCol, 7) << "level " << c.level;
    doorkit::DoorCursorBack(door, 3);
    EXPECT_EQ(TakeSent(), c.back) << "level " << c.level;
    EXPECT_EQ(OutputOf(door).Screen.CursorCol, 4) << "level " << c.level;
    doorkit::DoorCursorBack(door, 40);
    // A count of 0 sends nothing, so the text checked next comes from the move back alone.
    doorkit::DoorCursorForward(door, 0);
    EXPECT_EQ(TakeSent(), c.backPastTheEdge) << "level " << c.level;
    EXPECT_EQ(OutputOf(door).Screen.CursorCol, 1) << "level " << c.level;
    doorkit::DoorCursorForward(door, 200);
    EXPECT_EQ(OutputOf(door).Screen.CursorCol, 80) << "level " << c.level;
    // The row still reads the same: moving right rewrites its own characters and backspaces erase
    // nothing.
    EXPECT_EQ(fake.Row(2).substr(0, 11), "hello world") << "level " << c.level;
  }
}

TEST_F(OutputPathTest, NumText) {
  // -32768 has no positive counterpart in 16 bits, so a conversion that negates first would go
  // wrong there.
  const std::pair<int16_t, std::string> cases[] = {
      {0, "0"}, {25, "25"}, {-1, "-1"}, {-32768, "-32768"}, {32767, "32767"}};
  for (const auto& [n, expected] : cases) EXPECT_EQ(doorkit::NumText(n), expected);
}

TEST_F(OutputPathTest, CentreTextFormsDifferByOneColumn) {
  // h = (80 - 5) / 2 = 37: levels 1 and 2 start the text at column 37, plain text at 38.
  const struct {
    // Plain text returns to column 1 and sends 37 blanks, so the text starts at 38. ANSI moves 36
    // right from column 1 to 37, and AVATAR names row 3 and column 0x25 = 37.
    int level;
    std::string expected;
    int column;
  } cases[] = {
      {0, "\r" + std::string(37, ' ') + "HELLO", 38},
      {1, "\x1B[36CHELLO", 37},
      {2, "\x16\x08\x03\x25HELLO"s, 37},
  };
  for (const auto& c : cases) {
    OpenAt(c.level);
    // Leaves the cursor in column 1 of row 3: the ANSI form is a relative move, so its result
    // depends on the starting column.
    doorkit::DoorSend(door, "\r\n\r\n");
    std::string centred = doorkit::CentreText(door, "HELLO");
    EXPECT_EQ(centred, c.expected) << "level " << c.level;
    doorkit::DoorSend(door, centred);
    EXPECT_EQ(fake.Row(3).substr(c.column - 1, 5), "HELLO") << "level " << c.level;
  }
}

TEST_F(OutputPathTest, CentreTextOfAFullLineDoesNotMove) {
  std::string line(80, 'x');
  // (80 - 80) / 2 = 0, so plain text adds no blanks and ANSI no move. AVATAR's column cannot be 0
  // and becomes 1.
  const std::pair<int, std::string> cases[] = {
      {0, "\r" + line}, {1, line}, {2, "\x16\x08\x01\x01"s + line}};
  for (const auto& [level, expected] : cases) {
    OutputOf(door).Emulation.Level = level;
    EXPECT_EQ(doorkit::CentreText(door, line), expected) << "level " << level;
  }
}

TEST_F(OutputPathTest, SendsGatherIntoWritesOfAtMostFourKilobytes) {
  Open();
  // Drops the writes made by the opening, so that the counts below start from nothing.
  fake.caller->writes.clear();
  // Four sends make 4000 bytes and a fifth would pass 4096, so the gathered 4000 go out first.
  // That happens at 'e' and again at 'i', leaving 'i' and 'j' for the flush.
  for (char c = 'a'; c < 'k'; ++c) doorkit::DoorSend(door, std::string(1000, c));
  ASSERT_EQ(fake.caller->writes.size(), 2u) << "only what fills the gathering goes out";
  for (const auto& w : fake.caller->writes) EXPECT_EQ(w.Bytes.size(), 4000u);
  doorkit::DoorFlush(door);
  ASSERT_EQ(fake.caller->writes.size(), 3u);
  EXPECT_EQ(fake.caller->writes[2].Bytes, std::string(1000, 'i') + std::string(1000, 'j'));
  doorkit::DoorSend(door, std::string(10000, 'x'));  // more than fits goes out whole
  ASSERT_EQ(fake.caller->writes.size(), 4u);
  EXPECT_EQ(fake.caller->writes[3].Bytes.size(), 10000u);
}

// Whatever lets the caller go, hands the line to someone else or waits
// for him sends what was gathered first; a send alone does not.
TEST(OutputGathering, WhatWasSentLeavesBeforeTheDoorWaitsOrLetsTheCallerGo) {
  // `leaves` says whether the earlier "bye" must have reached the caller once `act` has run.
  struct Case {
    const char* name;
    bool leaves;
    std::function<void(doorkit::Door&, fakes::FakePlatform&)> act;
  };
  const Case cases[] = {
      {"another send", false, [](doorkit::Door& door, auto&) { doorkit::DoorSend(door, "more"); }},
      {"a key wait", true,
       [](doorkit::Door& door, fakes::FakePlatform& fake) {
         fake.caller->Type("k");
         doorkit::DoorGetKey(door);
       }},
      {"a wait of ticks", true, [](doorkit::Door& door, auto&) { doorkit::WaitTicks(door, 1); }},
      {"a hang-up", true, [](doorkit::Door& door, auto&) { doorkit::HangUp(door); }},
      {"an outside program", true, [](doorkit::Door& door, auto&) { doorkit::DoorRunProgram(door, "true"); }},
      {"the close", true,
       [](doorkit::Door& door, auto&) { fakes::EndStatus([&] { doorkit::DoorClose(door); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new platform and door for each case, since a hang-up or a close ends the call.
    fakes::FakePlatform fake;
    doorkit::Door door{fake.Os()};
    int16_t portMode = 1, flowControl = 0, irqLine = 0;
    doorkit::DoorOpen(door, testdoor::TestDoorCall(), portMode, flowControl, irqLine);
    doorkit::DoorSend(door, "bye");
    c.act(door, fake);
    // What reached the stream itself, not what the kit still holds.
    EXPECT_EQ(fake.caller->sent.find("bye") != std::string::npos, c.leaves);
  }

  // The shell takes the console only once the caller has been told.
  fakes::FakePlatform fake;
  doorkit::Door door{fake.Os()};
  int16_t portMode = 1, flowControl = 0, irqLine = 0;
  doorkit::DoorOpen(door, testdoor::TestDoorCall(), portMode, flowControl, irqLine);
  std::string seen;
  // Copies the stream at the moment the shell starts. Looking after SysopShell has returned could
  // not tell whether the text went out before the shell or after it.
  fake.system.shell = [&] {
    seen = fake.caller->sent;
    return 0;
  };
  doorkit::DoorSend(door, "bye");
  doorkit::SysopShell(door);
  EXPECT_NE(seen.find("bye"), std::string::npos);
}

}  // namespace
