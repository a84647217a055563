/*
 * Follows the caller's screen size from the opening of a call to changes during it. The fake
 * caller stream supplies reported sizes, and answers typed at set ticks play the terminal while
 * DoorOpen waits. The tests check the size chosen, the questions sent, the ticks spent waiting,
 * and that no part of an answer reaches the door as a key. Later changes go through WatchdogPoll,
 * which takes the new size and may call the repaint hook.
 */
#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/caller_size.h"

#include <gtest/gtest.h>

#include <string>

#include "call_fixture.h"
#include "doorkit/call/caller_input.h"
#include "doorkit/call/encoding_question.h"
#include "doorkit/call/watchdogs_internal.h"
#include "doorkit/classic.h"
#include "doorkit/output/output_parts_internal.h"

namespace {

using calltest::CallTest;
using calltest::NumberId;
using calltest::TextId;
using doorkit::CallerEncoding;
using platform::ScreenSize;

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

class CallerSizeTest : public CallTest {};

TEST_F(CallerSizeTest, TheFirstSourceThatKnowsGivesTheSize) {
  // Sizes are columns then rows, while a terminal's report gives the row first: "\x1B[50;132R" is
  // {132, 50}. The sources rank forced size, stream, drop file, terminal; 80 x 24 is left when
  // none gives a usable size. A drop file with rows alone gets 80 columns.
  const struct {
    const char* what;
    ScreenSize forced, stream, board;  // board: the drop file's columns and rows, 0 where it gives none
    int level;
    std::string answer;  // the terminal's, a tick after the question
    ScreenSize expected;
    bool asked;
  } cases[] = {
      {"--size over everything", {100, 40}, {132, 50}, {0, 30}, 1, "", {100, 40}, false},
      {"the stream's report", {}, {132, 50}, {0, 30}, 1, "", {132, 50}, false},
      {"the drop file's rows", {}, {}, {0, 30}, 1, "", {80, 30}, false},
      {"a stream size no screen has", {}, {5, 5}, {0, 30}, 1, "", {80, 30}, false},
      {"the corner's report", {}, {}, {}, 1, "\x1B[50;132R", {132, 50}, true},
      {"a phone's", {}, {}, {}, 1, "\x1B[20;40R", {40, 20}, true},
      {"1;1 from a terminal that did not move", {}, {}, {}, 1, "\x1B[1;1R", {80, 24}, true},
      {"999 from one that took the corner as given", {}, {}, {}, 1, "\x1B[999;999R", {80, 24}, true},
      {"under 10", {}, {}, {}, 1, "\x1B[9;80R", {80, 24}, true},
      {"no answer", {}, {}, {}, 1, "", {80, 24}, true},
      {"AVATAR is never asked", {}, {}, {}, 2, "\x1B[50;132R", {80, 24}, false},
      {"plain text is never asked", {}, {}, {}, 0, "\x1B[50;132R", {80, 24}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh platform and door for each case, so neither a size already found nor elapsed ticks
    // carry over.
    fakes::FakePlatform platform;
    doorkit::Door fresh(platform.Os());
    // With the encoding settled, the corner question is the only one the opening can ask.
    OutputOf(fresh).Emulation.Encoding = CallerEncoding::Cp437;
    CallOf(fresh).Call.ForcedScreen = c.forced;
    platform.caller->screen = c.stream;
    // `call` is shared by all cases, so both numbers are written each time, zeros included, to
    // clear the case before.
    call.Number(NumberId::CallerColumns) = static_cast<int16_t>(c.board.Columns);
    call.Number(NumberId::CallerRows) = static_cast<int16_t>(c.board.Rows);
    call.Text(TextId::GraphicsText) = std::to_string(c.level);
    if (!c.answer.empty()) platform.system.After(1, [&platform, &c] { platform.caller->Type(c.answer); });
    int64_t before = platform.system.Elapsed();
    doorkit::DoorOpen(fresh, call, portMode, flowControl, irqLine);
    EXPECT_EQ(doorkit::DoorCallerSize(fresh), c.expected);
    const std::string& sent = platform.Sent();
    EXPECT_EQ(Contains(sent, doorkit::CornerQuestion), c.asked);
    if (c.asked) {
      // The restore must directly follow the question, with nothing sent between them.
      EXPECT_TRUE(Contains(sent, std::string(doorkit::CornerQuestion) + std::string(doorkit::CornerRestore)));
    }
    int64_t took = platform.system.Elapsed() - before;
    // Only silence costs the full wait. An answer with an unusable size, such as 1;1, still ends
    // it within 2 ticks.
    EXPECT_LE(took, c.asked && c.answer.empty() ? doorkit::EncodingAnswerTicks : 2);
    EXPECT_FALSE(doorkit::CallerByteWaiting(fresh)) << "the answer is no key";
  }
}

// Asked with the encoding question, the corner's report comes first and
// the two around the sample decide the encoding; all in the one second.
TEST_F(CallerSizeTest, OneExchangeAsksTheSizeAndTheEncoding) {
  // With no size from the drop file or the stream, the terminal has to be asked.
  call.Number(NumberId::CallerColumns) = 0;
  call.Number(NumberId::CallerRows) = 0;
  OutputOf(door).Emulation.Encoding = CallerEncoding::Auto;
  // The first report gives 80 x 25. The other two put the sample's start in column 1 and its end
  // in column 3, one column a character, which means UTF-8. The "k" behind them is a real key and
  // must survive.
  fake.system.After(1, [this] { fake.caller->Type("\x1B[25;80R\x1B[25;1R\x1B[25;3Rk"); });
  doorkit::DoorOpen(door, call, portMode, flowControl, irqLine);
  EXPECT_EQ(doorkit::DoorCallerSize(door), (ScreenSize{80, 25}));
  EXPECT_EQ(OutputOf(door).Emulation.Encoding, CallerEncoding::Utf8);
  // The cursor is restored last, after the encoding sample has been wiped.
  std::string question = std::string(doorkit::CornerQuestion) + std::string(doorkit::EncodingQuestion) +
                         std::string(doorkit::EncodingWipe) + std::string(doorkit::CornerRestore);
  EXPECT_EQ(fake.Sent().substr(0, question.size()), question);
  EXPECT_LE(fake.system.Elapsed(), 2);
  EXPECT_EQ(doorkit::DoorPollKey(door), "k");
}

// A telnet client asked for its size has the question's second to report
// it; its report ends the wait and stands over the corner's.
TEST_F(CallerSizeTest, ATelnetClientsLateReportIsWaitedForWithinTheSecond) {
  call.Number(NumberId::CallerColumns) = 0;
  call.Number(NumberId::CallerRows) = 0;
  // While this is set, the stream has no size yet but may still get one, so the opening has a
  // reason to wait.
  fake.caller->screenPending = true;
  fake.system.After(4, [this] {
    fake.caller->screen = {132, 50};
    fake.caller->screenPending = false;
    fake.caller->Type("");  // the report wakes the wait as bytes do
  });
  // Comes after the opening has already returned at tick 4 or 5, so its bytes arrive during the
  // call itself.
  fake.system.After(6, [this] { fake.caller->Type("\x1B[24;80R"); });
  doorkit::DoorOpen(door, call, portMode, flowControl, irqLine);
  EXPECT_EQ(doorkit::DoorCallerSize(door), (ScreenSize{132, 50}));
  EXPECT_LE(fake.system.Elapsed(), 5);
  // From tick 4 or 5 this passes tick 6, when the corner report is typed.
  fake.system.Advance(3);
  EXPECT_FALSE(doorkit::CallerByteWaiting(door)) << "the late corner report is no key";
}

// A size is repainted once when it differs from the current one and is plausible.
TEST_F(CallerSizeTest, ANewSizeDuringTheCallIsTakenAndRepainted) {
  fake.caller->screen = {80, 24};
  Open();
  int repaints = 0;
  // Set after Open, so the count starts with the changes made below.
  doorkit::DoorSetRepaint(door, [&] {
    ++repaints;
    fake.caller->screen = {100, 30};  // changed again while repainting: taken, not repainted again
    // Polls from inside the hook, as a repaint that sends output might. The nested poll must take
    // 100 x 30 without calling the hook again, or the repaints would nest.
    doorkit::WatchdogPoll(door);
  });
  const struct {
    ScreenSize report, expected;
    int repaints;
  } steps[] = {
      {{132, 50}, {100, 30}, 1},
      {{1, 1}, {100, 30}, 1},  // no screen is that
      {{100, 30}, {100, 30}, 1},
      {{40, 20}, {100, 30}, 2},  // the hook set 100 x 30 again
  };
  for (const auto& step : steps) {
    fake.caller->screen = step.report;
    doorkit::WatchdogPoll(door);
    EXPECT_EQ(doorkit::DoorCallerSize(door), step.expected) << step.report.Columns;
    EXPECT_EQ(repaints, step.repaints) << step.report.Columns;
  }
  // During a chat the new size is taken at once, but the hook is not called, so the count stays at
  // 2.
  door.Settings.Number(NumberId::ChatActive) = 1;  // the chat's end repaints
  fake.caller->screen = {120, 40};
  doorkit::WatchdogPoll(door);
  EXPECT_EQ(doorkit::DoorCallerSize(door), (ScreenSize{120, 40}));
  EXPECT_EQ(repaints, 2);
  door.Settings.Number(NumberId::ChatActive) = 0;

  CallOf(door).Call.ForcedScreen = {90, 40};  // --size stands for the whole call
  // Differs from the size in use and is plausible, so only the forced size can be what holds the
  // repaint back.
  fake.caller->screen = {60, 20};
  doorkit::WatchdogPoll(door);
  EXPECT_EQ(repaints, 2);
}

}  // namespace
