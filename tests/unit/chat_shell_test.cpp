/*
 * Plays the sysop's chat and shell against a fake platform whose clock counts ticks. A test first
 * schedules keys for the sysop, bytes for the caller or a scripted shell, then calls SysopChat,
 * SysopShell or DoorGetKey, which uses up that input as the clock moves on. Afterwards it compares
 * the bytes sent to the caller with the rows of the local screen, since the two differ on purpose.
 * A chat ends on the sysop's Escape, so a test that schedules none must expect the call itself to
 * end.
 */
#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/chat_shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <utility>

#include "call_fixture.h"
#include "doorkit/call/clock_count.h"
#include "doorkit/call/status_line.h"

namespace {

using calltest::NumberId;
using calltest::TextId;

constexpr uint8_t AltC = 0x2E, AltJ = 0x24;
// Ticks in a minute at 18.2 ticks a second: 18.2 * 60 = 1092. Elsewhere in these tests a second is
// rounded to 18.
constexpr int64_t Minute = 1092;

// A remote ANSI call in progress, with short texts to find in what is sent.
class SysopTest : public calltest::CallTest {
 protected:
  // Texts and numbers go into call before Open starts the call with them; a test that wants
  // another value later writes to door.Settings instead. Clearing the screen and then the sent
  // bytes comes last, so that rows count from 1 and Sent holds nothing from the opening.
  void SetUp() override {
    call.Text(TextId::ChatStartText) = "<chat>";
    call.Text(TextId::ChatHintText) = "<hint>\r\n";
    call.Text(TextId::ChatGreetingText) = "<hi>";
    call.Text(TextId::ChatEndText) = "<bye>";
    call.Text(TextId::ShellCallerText) = "\x1B[1;1HSysop in DOS\x1B[1;1H";
    call.Text(TextId::ShellLocalText) = "\x1B[1;1HType EXIT\x1B[3;1H";
    // The 79 blanks wipe the notice's row but stop short of the 80th column, and the cursor then
    // goes home again.
    call.Text(TextId::ShellEndText) = "\x1B[1;1H" + std::string(79, ' ') + "\x1B[1;1H";
    call.Text(TextId::MinutesText) = "50";
    call.Number(NumberId::ShellCursorRow) = 5;
    Open();
    doorkit::DoorClearScreen(door);
    fake.Sent().clear();
  }

  // The sysop's keys, once the chat has flushed what was typed before it.
  void SysopLater(int64_t ticks, std::string keys) {
    fake.system.After(ticks, [this, keys] { fake.console.Type(keys); });
  }
  // The lambda looks up fake.caller when it fires, not when it is scheduled, so the bytes go to
  // whichever line is in place by then.
  void CallerLater(int64_t ticks, std::string bytes) {
    fake.system.After(ticks, [this, bytes] { fake.caller->Type(bytes); });
  }

  // What the caller was sent between the greeting and the end text.
  std::string ChatBody() {
    const std::string& sent = fake.Sent();
    size_t from = sent.find("<hi>\r\n");
    size_t to = sent.rfind("<bye>\r\n");
    // A readable marker makes the comparison fail with a clear message, where substr with npos
    // would throw.
    if (from == std::string::npos || to == std::string::npos) return "(chat not shown)";
    // Skips the six characters of the greeting and its line end.
    from += 6;
    return sent.substr(from, to - from);
  }

  int16_t Number(NumberId id) const { return door.Settings.Number(id); }
  // Four characters from offset 71, which is column 72, of the bottom row; they read " 50m" when
  // 50 minutes are left.
  std::string MinutesField() const { return fake.Row(25).substr(71, 4); }
};

// Erasing one character on a terminal takes three bytes: back, blank, back. Rubouts(2) is
// therefore six bytes.
std::string Rubouts(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "\b \b";
  return out;
}

// The hint is on local row 2 but absent from the caller's bytes, and what either side typed before
// the chat appears nowhere. The end text follows straight on from the last typed character, so row
// 4 reads "hi<bye>".
TEST_F(SysopTest, ChatOpensOnBothScreensWithTheHintForTheSysopOnly) {
  fake.console.Type("typed before the chat");
  fake.caller->Type("also before");
  SysopLater(2, "hi\x1B");
  doorkit::SysopChat(door);

  EXPECT_EQ(fake.Sent(), "<chat>\r\n<hi>\r\nhi<bye>\r\n");
  EXPECT_EQ(fake.Row(1).substr(0, 6), "<chat>");
  EXPECT_EQ(fake.Row(2).substr(0, 6), "<hint>");
  EXPECT_EQ(fake.Row(3).substr(0, 5), "<hi> ");
  EXPECT_EQ(fake.Row(4).substr(0, 8), "hi<bye> ");
  EXPECT_EQ(Number(NumberId::ChatActive), 0);
  EXPECT_EQ(Number(NumberId::SysopInterrupted), 1);
  EXPECT_EQ(Number(NumberId::ClockRunning), 1);
}

struct ChatCase {
  const char* name;
  std::string sysop;  // typed by the sysop, ended by his Escape
  std::string shown;  // what the caller is sent between greeting and end
  std::string caller{};  // typed by the caller before the sysop
  friend void PrintTo(const ChatCase& c, std::ostream* os) { *os << c.name; }
};

// SysopTest already derives from gtest's Test, so the parameter comes through the interface class
// alone.
class ChatLineTest : public SysopTest, public ::testing::WithParamInterface<ChatCase> {};

TEST_P(ChatLineTest, SendsWhatTheCallerSees) {
  // The caller's bytes arrive nine ticks before the sysop's, because a pass that finds both takes
  // the sysop's key and loses the caller's byte.
  CallerLater(1, GetParam().caller);
  SysopLater(10, GetParam().sysop + "\x1B");
  doorkit::SysopChat(door);
  EXPECT_EQ(ChatBody(), GetParam().shown);
}

// Lengths chosen around the 80-column row. After 74 letters and a blank, "bcde" reaches column 79;
// "f" would be the 80th, so "bcde" is rubbed out with four Rubouts and "bcdef" is sent whole after
// a line end. Six Backspaces then erase its five letters and the sixth does nothing. With 80
// letters and no blank, nothing is moved and no line end is sent.
const std::string A74(74, 'a'), A79(79, 'a'), A80(80, 'a');

INSTANTIATE_TEST_SUITE_P(
    Lines, ChatLineTest,
    ::testing::Values(
        // The line restarts empty at 80: of four Backspaces only three find a character.
        ChatCase{"NoBlankRestartsAt80", A80 + "bcd\b\b\b\b", A80 + "bcd" + Rubouts(3)},
        // The word after the last blank moves down with the new key and is the new line.
        ChatCase{"WordMovesToNextLine", A74 + " bcdef" + std::string(6, '\b'),
                 A74 + " bcde" + Rubouts(4) + "\r\nbcdef" + Rubouts(5)},
        ChatCase{"BlankAs80thEndsTheLine", A79 + " \b", A79 + "\r\n"},
        ChatCase{"BackspaceOnEmptyLineSendsNothing", "\bab\b\b\b", "ab" + Rubouts(2)},
        ChatCase{"EnterStartsANewLine", "ab\rc\b\b", "ab\r\nc" + Rubouts(1)},
        // A caller's terminal sending DEL for Backspace.
        ChatCase{"CallersDeleteErases", "", "ab" + Rubouts(1) + "c" + Rubouts(2), "ab\x7F" "c\x7F\x7F\x7F"}),
    [](const auto& info) { return std::string(info.param.name); });

// The local screen must show the same move: row 4 keeps the 74 letters with six blanks where the
// word stood, and row 5 starts with the word.
TEST_F(SysopTest, WrappedWordShowsOnTheNextRowLocally) {
  SysopLater(1, A74 + " bcdef\x1B");
  doorkit::SysopChat(door);
  EXPECT_EQ(fake.Row(4), A74 + std::string(6, ' '));
  EXPECT_EQ(fake.Row(5).substr(0, 11), "bcdef<bye> ");
}

TEST_F(SysopTest, CallersEscapeIsTypedOnButTheSysopsEndsTheChat) {
  // Both of the caller's Escapes are swallowed: the first neither ends the chat nor shows up
  // between x and y.
  CallerLater(1, "x\x1By\x1B");
  SysopLater(10, "z\x1B");
  doorkit::SysopChat(door);
  EXPECT_EQ(ChatBody(), "xyz");
}

TEST_F(SysopTest, LocalKeyWinsAndTheCallersByteOfThatPassIsLost) {
  // Both keys are put in within one scheduled step, so the same pass of the chat finds them
  // together.
  fake.system.After(1, [this] {
    fake.console.Type("s");
    fake.caller->Type("c");
  });
  SysopLater(5, "\x1B");
  doorkit::SysopChat(door);
  EXPECT_EQ(ChatBody(), "s");
}

struct TurnCase {
  const char* name;
  std::string sysopTurn, callerTurn, shown;
  friend void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }
};

class TurnTextTest : public SysopTest, public ::testing::WithParamInterface<TurnCase> {};

// The first speaker gets his text as well: the caller's "ab" comes out as "[C]ab", with one
// heading for both letters, and each change of side then adds the other's text.
TEST_P(TurnTextTest, SentOnlyWhenTheSpeakerChanges) {
  door.Settings.Text(TextId::SysopTurnText) = GetParam().sysopTurn;
  door.Settings.Text(TextId::CallerTurnText) = GetParam().callerTurn;
  CallerLater(1, "ab");
  SysopLater(5, "c");
  CallerLater(10, "d");
  SysopLater(15, "e\x1B");
  doorkit::SysopChat(door);
  EXPECT_EQ(ChatBody(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnTextTest,
                         ::testing::Values(TurnCase{"Set", "[S]", "[C]", "[C]ab[S]c[C]d[S]e"},
                                           TurnCase{"Empty", "", "", "abcde"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The caller's line, on which a byte's arrival sets off something else at
// the same instant: the sysop pressing a key while the chat reads the byte.
class HookedLine final : public platform::Stream {
 public:
  int PollFd() const override { return line.PollFd(); }
  size_t Read(std::span<uint8_t> into) override {
    size_t n = line.Read(into);
    // The hook fires after the bytes have been taken, and exchange empties onRead before the call,
    // so it runs once even if it leads to another read.
    if (n > 0 && onRead) std::exchange(onRead, nullptr)();
    return n;
  }
  size_t Write(std::span<const uint8_t> bytes) override { return line.Write(bytes); }
  bool WaitWritable(int ms) override { return line.WaitWritable(ms); }
  bool CarrierLost() override { return line.CarrierLost(); }
  void SetDtr(bool high) override { line.SetDtr(high); }
  void Release() override { line.Release(); }
  void Reacquire() override { line.Reacquire(); }

  fakes::FakeStream line;
  std::function<void()> onRead;
};

TEST_F(SysopTest, AltKeysInAChatReachTheWatchdogAndTheChatGoesOn) {
  auto hooked = std::make_unique<HookedLine>();
  HookedLine& line = *hooked;
  fake.serial.Attach(std::move(hooked));
  // The serial layer now owns the hooked line, and the reference stays good because moving a
  // unique_ptr does not move its object. Pointing fake.caller at the inner line makes the typed
  // bytes come in through the hook.
  fake.caller = &line.line;
  int shells = 0;
  fake.system.shell = [&] {
    ++shells;
    return 0;
  };
  line.onRead = [this] {
    fake.console.Alt(AltJ);  // pressed after this pass's watchdog poll
    fake.console.Alt(AltC);  // no chat inside a chat
  };
  CallerLater(1, "x");
  SysopLater(5, "k\x1B");
  doorkit::SysopChat(door);
  EXPECT_EQ(shells, 1);
  EXPECT_EQ(fake.console.resumes, 1);
  const std::string& sent = fake.Sent();
  // Each of the three chat texts holds one "<" and the shell's texts hold none, so a second chat
  // opened by Alt-C would raise the count.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '<'), 3) << "one start, one greeting, one end: " << sent;
  EXPECT_EQ(ChatBody().substr(0, 1), "x") << "the caller's byte of that pass is shown";
  EXPECT_EQ(sent.substr(sent.size() - 8), "k<bye>\r\n");
}

// The chat lasts 20 minutes. Were it charged to the caller, the field would read 30 minutes
// afterwards and not 50.
TEST_F(SysopTest, ChatIsPausedTimeGivenBack) {
  door.Settings.Number(NumberId::StatusLineOn) = 1;
  std::string during;
  fake.system.After(10 * Minute, [&] { during = MinutesField(); });
  SysopLater(20 * Minute, "\x1B");
  doorkit::SysopChat(door);
  EXPECT_EQ(during, "  [P");
  doorkit::StatusUpdate(door, doorkit::StatusMode::Tick);
  EXPECT_EQ(MinutesField(), " 50m");
}

TEST_F(SysopTest, TimeLimitStillEndsTheCallDuringAChat) {
  door.Settings.Text(TextId::MinutesText) = "5";
  // The clock was started with 50 minutes in SetUp, so it is started again to take the new limit.
  // No Escape is scheduled, which leaves the limit as the way out: between 5442 and 6552 ticks.
  doorkit::ClockStart(door);
  EXPECT_THROW(doorkit::SysopChat(door), fakes::ProgramEnded);
  EXPECT_NE(fake.Sent().find(call.Text(TextId::TimeLimitText)), std::string::npos);
  EXPECT_GE(fake.system.Elapsed(), 5 * Minute - 18);
  EXPECT_LT(fake.system.Elapsed(), 6 * Minute);
}

// The sysop keeps the caller waiting far past the inactivity limit; the wait
// the sysop broke into goes on and takes the caller's next key.
struct AwayCase {
  const char* name;
  uint8_t key;
  std::string back;  // the sysop's keys that end his absence
  friend void PrintTo(const AwayCase& c, std::ostream* os) { *os << c.name; }
};

class SysopAwayTest : public SysopTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(SysopAwayTest, CallerIsNotTimedOutForTheSysopsAbsence) {
  // 400 seconds are 7200 ticks. The shell case spends them by advancing the clock inside the
  // shell, the chat case by holding back the Escape until tick 7220. The caller's key at 7240
  // comes after both, so DoorGetKey must still be waiting then.
  constexpr int64_t Away = 400 * 18;  // past the 360-second limit
  fake.system.shell = [this] {
    fake.system.Advance(Away);
    return 0;
  };
  fake.system.After(10, [this] { fake.console.Alt(GetParam().key); });
  if (!GetParam().back.empty()) SysopLater(20 + Away, GetParam().back);
  CallerLater(40 + Away, "k");
  EXPECT_EQ(doorkit::DoorGetKey(door), "k");
  EXPECT_EQ(fake.Sent().find(call.Text(TextId::WakeUpText)), std::string::npos);
  EXPECT_EQ(fake.Sent().find(call.Text(TextId::InactivityText)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Keys, SysopAwayTest,
                         ::testing::Values(AwayCase{"Chat", AltC, "\x1B"}, AwayCase{"Shell", AltJ, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SysopTest, ShellShowsBothBarsAndHandsTheConsoleOver) {
  // Puts a row on the screen that has to be gone while the shell runs, and below it a bar on row
  // 25 that has to be there again afterwards.
  doorkit::DoorSend(door, "\x1B[3;1Hthe wall");
  doorkit::DirectWrite(door, "the door's own bar", 25, 1, 0x1F);
  std::string localTop, localWall;
  int cursorRow = 0, suspendedAtRun = 0;
  // The screen, the cursor and the console's state are captured from inside the shell, as they
  // change again before SysopShell returns. One more suspend than resumes means the console was
  // already handed over.
  fake.system.shell = [&] {
    localTop = fake.Row(1);
    localWall = fake.Row(3);
    cursorRow = fake.video.CursorRow;
    suspendedAtRun = fake.console.suspends - fake.console.resumes;
    EXPECT_EQ(CallOf(door).Watch.InShell, 1);
    return 0;
  };
  size_t before = fake.Sent().size();
  doorkit::SysopShell(door);

  EXPECT_EQ(fake.Sent().substr(before),
            "\r\n" + door.Settings.Text(TextId::ShellCallerText) + "\r\n" + "\r\n" +
                door.Settings.Text(TextId::ShellEndText) + "\r\n\r\n");
  EXPECT_EQ(localTop.substr(0, 10), "Type EXIT ");
  EXPECT_EQ(localWall, std::string(80, ' ')) << "the console is cleared for the shell";
  // The row set as ShellCursorRow in SetUp.
  EXPECT_EQ(cursorRow, 5);
  EXPECT_EQ(suspendedAtRun, 1);
  EXPECT_EQ(fake.console.resumes, 1);
  EXPECT_EQ(fake.Row(1), std::string(80, ' '));
  EXPECT_EQ(fake.Row(25).substr(0, 18), "the door's own bar");
  EXPECT_EQ(CallOf(door).Watch.InShell, 0);
  EXPECT_EQ(Number(NumberId::SysopInterrupted), 1);
}

TEST_F(SysopTest, TheDoorsScreenIsDrawnAgainAfterAChatOrAShellButNotInsideAChat) {
  int repaints = 0;
  doorkit::DoorSetRepaint(door, [&] {
    ++repaints;
    doorkit::DoorSend(door, "<wall>");
  });
  SysopLater(2, "\x1B");
  doorkit::SysopChat(door);
  // caller->sent is read directly here, so pending output is flushed first.
  doorkit::DoorFlush(door);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(fake.caller->sent.substr(fake.caller->sent.size() - 13), "<bye>\r\n<wall>");

  fake.system.shell = [] { return 0; };
  doorkit::SysopShell(door);
  doorkit::DoorFlush(door);
  EXPECT_EQ(repaints, 2);
  EXPECT_EQ(fake.caller->sent.substr(fake.caller->sent.size() - 6), "<wall>");

  // With a chat active the shell leaves the repaint out and the count stays at 2; drawing then
  // would put the door's screen over the chat.
  door.Settings.Number(NumberId::ChatActive) = 1;  // Alt-J from inside a chat
  doorkit::SysopShell(door);
  EXPECT_EQ(repaints, 2);
}

TEST_F(SysopTest, ShellThatCannotStartLeavesTheCallAsItWas) {
  doorkit::DoorSend(door, "\x1B[3;1Hthe wall");
  doorkit::SysopShell(door);  // no shell scripted: it cannot start
  EXPECT_EQ(fake.Row(3).substr(0, 8), "the wall");
  EXPECT_EQ(fake.Row(1), std::string(80, ' '));
  // Any handing over of the console must have been undone, whether or not it took place before the
  // failure.
  EXPECT_EQ(fake.console.suspends, fake.console.resumes);
  EXPECT_EQ(CallOf(door).Watch.InShell, 0);
  EXPECT_EQ(Number(NumberId::SysopInterrupted), 0);
}

TEST_F(SysopTest, NoShellWithoutAConsole) {
  // The caller must not be told of a shell that cannot be offered, so nothing is sent and the
  // console is not suspended.
  fake.console = fakes::FakeConsole(false);
  bool ran = false;
  fake.system.shell = [&] {
    ran = true;
    return 0;
  };
  doorkit::SysopShell(door);
  EXPECT_FALSE(ran);
  EXPECT_EQ(fake.Sent(), "");
  EXPECT_EQ(fake.console.suspends, 0);
}

TEST_F(SysopTest, CallerWhoHungUpDuringTheShellIsNoticedOnceItExits) {
  bool consoleBackAtEnd = false;
  int64_t shellEnded = 0;
  fake.system.shell = [&] {
    // 100 seconds is well under the 360-second inactivity limit, so the end of the call within 90
    // ticks of the shell's exit can only come from the lost carrier.
    fake.system.Advance(100 * 18);
    fake.caller->carrier = false;
    shellEnded = fake.system.Elapsed();
    return 0;
  };
  fake.system.After(5, [this] { fake.console.Alt(AltJ); });
  try {
    doorkit::DoorGetKey(door);
    ADD_FAILURE() << "the call did not end";
  } catch (const fakes::ProgramEnded& end) {
    EXPECT_EQ(end.Status, 0);
    // Read inside the handler to show that the console was resumed before the program ended, not
    // by some later cleanup.
    consoleBackAtEnd = fake.console.resumes == 1;
  }
  EXPECT_TRUE(consoleBackAtEnd);
  EXPECT_GT(shellEnded, 0);
  EXPECT_LT(fake.system.Elapsed() - shellEnded, 5 * 18) << "ended at once, not by the idle limit";
}

}  // namespace
