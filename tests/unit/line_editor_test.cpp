/*
 * Types at the one-line field (DoorInputLine) and the block editor (DoorEditLines) through faked
 * keyboards and a faked tick clock. Most tests queue keys, run the editor until it returns, then
 * compare its result, the bytes sent to the caller, the local screen's rows and the keys left
 * unread. Others schedule keys by tick, to split sequences, to start a sysop chat in the middle of
 * a line or to run a call out of time. Keys left in the queue would reach the next Edit or Input
 * of the same test, so tests that go on take them out first.
 */
#include "doorkit/call/call_parts_internal.h"
#include "doorkit/output/output_parts_internal.h"
#include "doorkit/prompts/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "doorkit/classic.h"
#include "prompts_fixture.h"

namespace {

using namespace std::string_literals;
using promptstest::PromptTest;
using fakes::EndStatus;

class InputLineTest : public PromptTest {
 protected:
  // The result starts as "stale", so a test notices if the editor adds to the string or leaves it
  // alone instead of replacing it.
  std::string Input(int maximum, int foreground = 15, int background = 1) {
    std::string result = "stale";
    doorkit::DoorInputLine(door, "> ", result, foreground, background, maximum);
    return result;
  }
};

TEST_F(InputLineTest, KeysEditTheLine) {
  struct Case {
    int maximum;
    std::string typed, result;
  };
  // The size of maximum is the field's width, and a negative one also raises letters: -20 keeps 20
  // characters in upper case. Characters beyond the width are dropped until Enter. In the last
  // case 32 of the 40 zeros go with the unfinished sequence, and the other 8 are typed before the
  // x.
  const Case cases[] = {
      {-20, "Hello, World\r", "HELLO, WORLD"},
      {-20, "abcdefghijklmnopqrstuvwxyz\r", "ABCDEFGHIJKLMNOPQRST"},
      {20, "Hello, World\r", "Hello, World"},
      {0, "abc\r", ""},
      {3, "abcd\r", "abc"},
      {10, "ab\bc\r", "ac"},
      {10, "\b\bx\r", "x"},
      {-10, "ab\x7F" "c\x7F\x7F\x7F" "d\r", "D"},  // DEL erases as Backspace does
      {10, "abcde\x1Bxy\r", "xy"},
      {10, "a\tb\x01\x16\x19\x0C \r", "ab "},  // control bytes are never typed
      {10, "ab\x1B[Ac\r", "abc"},                  // a caller's cursor key is a key, not text
      {10, "abc\x1B\x1B\r", ""},
      {10, "\x1B[" + std::string(40, '0') + "x\r", "00000000x"},  // a sequence ends after 32 bytes
  };
  for (const Case& c : cases) {
    fake.caller->Type(c.typed);
    EXPECT_EQ(Input(c.maximum), c.result) << c.typed;
    EXPECT_EQ(Pending(), "") << c.typed;
  }
}

// The caller's editing keys, as each terminal sends them, some split across
// reads: the text they leave and what the caller's screen is sent after
// the field is painted (the line end and its colour left out).
TEST_F(InputLineTest, EditingKeysMoveInsertAndDelete) {
  // An edit inside the text sends the changed tail and then moves the cursor back. Inserting x
  // before the c of "abc" sends "xc" and one step left; deleting the b sends "c", a blank over the
  // old last cell, and two steps left.
  const struct {
    const char* what;
    std::vector<std::string> reads;  // one a tick apart
    std::string result, echo;
  } cases[] = {
      {"left, then insert", {"abc\x1B[Dx\r"}, "abxc", "abc\x1B[1Dxc\x1B[1D"},
      {"right", {"abc\x1B[H\x1B[Cx\r"}, "axbc", "abc\x1B[3D\x1B[1Cxbc\x1B[2D"},
      {"home", {"bc\x1B[Ha\r"}, "abc", "bc\x1B[2Dabc\x1B[2D"},
      {"home as ESC [ 1 ~", {"bc\x1B[1~a\r"}, "abc", "bc\x1B[2Dabc\x1B[2D"},
      {"home as ESC [ 7 ~", {"bc\x1B[7~a\r"}, "abc", "bc\x1B[2Dabc\x1B[2D"},
      {"home as ESC O H", {"bc\x1BOHa\r"}, "abc", "bc\x1B[2Dabc\x1B[2D"},
      {"end", {"ab\x1B[H\x1B[Fc\r"}, "abc", "ab\x1B[2D\x1B[2Cc"},
      {"end as ESC [ 4 ~, ESC [ 8 ~, ESC [ K", {"a\x1B[H\x1B[4~b\x1B[H\x1B[8~c\x1B[H\x1B[Kd\r"}, "abcd",
       "a\x1B[1D\x1B[1Cb\x1B[2D\x1B[2Cc\x1B[3D\x1B[3Cd"},
      {"delete", {"abc\x1B[D\x1B[D\x1B[3~\r"}, "ac", "abc\x1B[1D\x1B[1Dc \x1B[2D"},
      {"delete at the end", {"ab\x1B[3~\r"}, "ab", "ab"},
      {"backspace within the text", {"abc\x1B[D\x7F\r"}, "ac", "abc\x1B[1D\bc \x1B[2D"},
      {"backspace at the start", {"ab\x1B[H\b\r"}, "ab", "ab\x1B[2D"},
      {"left at the start, right at the end", {"a\x1B[D\x1B[D\x1B[C\x1B[C\r"}, "a", "a\x1B[1D\x1B[1C"},
      {"up, down, function keys and others swallowed", {"a\x1B[A\x1B[B\x1BOP\x1B[15~\x1B[?25hb\r"}, "ab", "ab"},
      {"a modified arrow", {"ab\x1B[1;5Dx\r"}, "axb", "ab\x1B[1Dxb\x1B[1D"},
      {"a sequence split across reads", {"abc\x1B[", "1", ";5", "D", "x\r"}, "abxc", "abc\x1B[1Dxc\x1B[1D"},
      {"ESC O split from its letter", {"ab\x1BO", "Dx\r"}, "axb", "ab\x1B[1Dxb\x1B[1D"},
      {"a lone Escape empties the field", {"abc\x1B", "d\r"}, "d", "abc\b \b\b \b\b \bd"},
      {"an Escape before another key", {"abc\x1B" "d\r"}, "d", "abc\b \b\b \b\b \bd"},
      {"Escape with the cursor inside", {"abc\x1B[D\x1B[D\x1B", "\r"}, "", "abc\x1B[1D\x1B[1D\x1B[2C\b \b\b \b\b \b"},
      {"a full field takes nothing inside", {"abcde\x1B[Dx\r"}, "abcde", "abcde\x1B[1D"},
  };
  // What the field ends its painting with: the cursor moved back over its five blanks. The echo
  // starts right after it.
  const std::string painted = "\x1B[5D";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Read i arrives at tick i, so the parts of a split sequence come one tick apart, well within
    // the time a sequence gets.
    for (size_t i = 0; i < c.reads.size(); ++i)
      fake.system.After(static_cast<int64_t>(i), [this, bytes = c.reads[i]] { fake.caller->Type(bytes); });
    // Colour 7 on 0 is the one already in force, so no colour codes get mixed into the echo.
    EXPECT_EQ(Input(5, 7, 0), c.result);
    std::string sent = TakeSent();
    std::string echo = sent.substr(sent.find(painted) + painted.size());
    EXPECT_EQ(echo.substr(0, echo.size() - 2), c.echo);  // the line end
    EXPECT_EQ(Pending(), "");
  }
}

// The sysop's chat while the caller types: the door's screen, then the
// field, its text and the cursor where it was.
TEST_F(InputLineTest, AWaitingFieldDrawsItselfAgainAfterTheDoorsScreen) {
  doorkit::DoorSetRepaint(door, [this] { doorkit::DoorSend(door, "<screen>"); });
  fake.caller->Type("abc\x1B[D");
  // The chat opens at tick 3 and closes at tick 6, and only then does the caller finish the line,
  // so the x has to land in a field that was drawn again.
  fake.system.After(3, [this] { fake.console.Alt(0x2E); });       // Alt-C
  fake.system.After(6, [this] { fake.console.Type("\x1B"); });    // the sysop ends it
  fake.system.After(9, [this] { fake.caller->Type("x\r"); });
  EXPECT_EQ(Input(5, 7, 0), "abxc");
  std::string sent = TakeSent();
  size_t screen = sent.rfind("<screen>");
  ASSERT_NE(screen, std::string::npos) << sent;
  // After the screen come five blanks and the way back, the text "abc" and one step left to where
  // the cursor stood. The rest is the echo of the x typed afterwards, and the line end.
  EXPECT_EQ(sent.substr(screen), "<screen>     \x1B[5Dabc\x1B[1Dxc\x1B[1D\r\n");
}

// Traced: "bc", then a at the start gives "abc", and d at the end "abcd". Two steps left put the
// cursor before c, Delete leaves "abd", Right passes the d, and e makes "abde".
TEST_F(InputLineTest, LocalEditingKeysDoTheSame) {
  fake.console.Type("bc");
  fake.console.Extended(0x47);  // Home
  fake.console.Type("a");
  fake.console.Extended(0x4F);  // End
  fake.console.Type("d");
  fake.console.Extended(0x4B);  // Left
  fake.console.Extended(0x4B);
  fake.console.Extended(0x53);  // Delete
  fake.console.Extended(0x4D);  // Right
  fake.console.Extended(0x48);  // Up: nothing
  fake.console.Type("e\r");
  EXPECT_EQ(Input(10), "abde");
}

TEST_F(InputLineTest, UpperCaseModeEchoesUpperCase) {
  // The letters are raised before they are echoed, so the caller never sees the lower-case form:
  // 0x82 becomes 0x90 and 0x87 becomes 0x80.
  fake.caller->Type("ab\x82\x87\r");  // é ç: CP437's letters are raised too
  EXPECT_EQ(Input(-5, 7, 0), "AB\x90\x80");
  EXPECT_EQ(TakeSent(), "> " + std::string(5, ' ') + "\x1B[5D" + "AB\x90\x80\r\n");
}

TEST_F(InputLineTest, LocalExtendedKeysAreIgnored) {
  fake.console.Extended(0x48);  // Up
  fake.console.Extended(0x3B);  // F1
  fake.console.Type("ok\r");
  EXPECT_EQ(Input(10), "ok");
}

TEST_F(InputLineTest, SendsFieldEchoRuboutsAndRestoresColourBeforeTheLineEnd) {
  fake.caller->Type("abcde\x1Bq\bz\r");
  EXPECT_EQ(Input(6), "z");
  EXPECT_EQ(TakeSent(), "> "s
                        "\x1B[1m\x1B[37m\x1B[44m"  // field colour 15 on 1
                        "      \x1B[6D"            // the field, cursor back to its start
                        "abcde"
                        "\b \b\b \b\b \b\b \b\b \b"  // Escape: five rubouts
                        "q\b \b"
                        "z"
                        "\x1B[0m\x1B[37m"  // back to 7 on 0, then the line end
                        "\r\n");
}

TEST_F(InputLineTest, ErasedCellsKeepTheFieldBackground) {
  doorkit::DoorGotoXY(door, 5, 1);
  fake.caller->Type("abc\x1B\r");
  Input(4);
  EXPECT_EQ(fake.Row(5).substr(0, 6), ">     ");
  // The prompt takes columns 1 and 2, so the field of width 4 covers 3 to 6. 0x1F is foreground 15
  // on background 1, and it must hold for the three erased cells as well as the one never typed
  // in.
  for (int col = 3; col <= 6; ++col) EXPECT_EQ(fake.AttrAt(5, col), 0x1F) << col;
  EXPECT_EQ(OutputOf(door).Screen.Attribute, 0x07);
  EXPECT_EQ(OutputOf(door).Screen.CursorRow, 6);
}

TEST_F(InputLineTest, EscapeOnAnEmptyFieldSendsNothing) {
  fake.caller->Type("\x1B\r");
  Input(3, 7, 0);
  EXPECT_EQ(TakeSent(), "> " + std::string(3, ' ') + "\x1B[3D\r\n");
}

TEST_F(InputLineTest, AFieldOfNoWidthIsNotPainted) {
  // The x is neither stored nor echoed. With no cells there must be no cursor-back code either, as
  // terminals take a count of 0 as 1 and would step into the prompt.
  fake.caller->Type("x\r");
  EXPECT_EQ(Input(0, 7, 0), "");
  EXPECT_EQ(TakeSent(), "> \r\n");
}

TEST_F(InputLineTest, KeysTypedOverTimeAreTaken) {
  TypeSlowly("slow\r");
  EXPECT_EQ(Input(10), "slow");
}

TEST_F(InputLineTest, InactivityEndsTheCallWhileWaiting) {
  // No key ever comes, so the editor can only be left by the call ending, which EndStatus reports
  // as a value.
  EXPECT_TRUE(EndStatus([this] { Input(10); }).has_value());
}

// A caller at the input field of a one-minute call who trickles
// sequences: ESC [, then `each` every half second for three minutes (none
// when empty); the sysop presses Alt-X at `altX` unless 0. When the call
// ended and why, and what the field held.
struct FieldEnd {
  int64_t tick = 0;
  doorkit::DoorEnd why = doorkit::DoorEnd::Quit;
};
// Builds its own platform and door, so each run starts from a new clock and a new one-minute call,
// and the ticks of different runs can be compared.
FieldEnd TrickledField(const std::string& each, int64_t altX = 0) {
  fakes::FakePlatform p;
  doorkit::Door d(p.Os());
  OutputOf(d).Emulation.Encoding = doorkit::CallerEncoding::Cp437;
  doorkit::DoorCall settings = testdoor::TestDoorCall();
  doorkit::SetDisplayDefaults(settings);
  settings.Text(doorkit::TextId::MinutesText) = "1";
  int16_t mode = 1, flow = 0, irq = 0;
  doorkit::DoorOpen(d, settings, mode, flow, irq);
  if (!each.empty()) {
    p.system.After(1, [&p] { p.caller->Type("\x1B["); });
    // The last piece is set for tick 1 + 9 * 360 = 3241, about three minutes, so the trickle is
    // still going when the one-minute limit falls due.
    for (int i = 1; i <= 360; ++i) p.system.After(1 + 9 * i, [&p, each] { p.caller->Type(each); });
  }
  if (altX > 0) p.system.After(altX, [&p] { p.console.Alt(0x2D); });
  std::string result;
  // Enter is never typed, so the field cannot return by itself; the end of the call is the only
  // way out.
  EXPECT_TRUE(EndStatus([&] { doorkit::DoorInputLine(d, "> ", result, 15, 1, 20); }).has_value());
  return {p.system.Elapsed(), CallOf(d).Call.EndReason};
}

// Parameters trickled into one sequence, or a new sequence begun with each:
// the waits inside a sequence watch the call as every wait does.
TEST(TrickledSequence, TheTimeLimitAndTheSysopsKeysActOnTheirTick) {
  // The run without input sets the measure: the trickled runs must end on exactly the same tick.
  const FieldEnd idle = TrickledField("");
  EXPECT_EQ(idle.why, doorkit::DoorEnd::Time);
  for (std::string each : {"0", "0\x1B["}) {
    SCOPED_TRACE(each);
    FieldEnd timed = TrickledField(each);
    EXPECT_EQ(timed.why, doorkit::DoorEnd::Time);
    EXPECT_EQ(timed.tick, idle.tick) << "the time limit waited for the sequence";
    // Pieces arrive at ticks 91 and 100, so Alt-X at 95 falls into the wait between them. Ending
    // by 96 shows that the key is seen during that wait and not at the next byte.
    FieldEnd sysop = TrickledField(each, 95);
    EXPECT_EQ(sysop.why, doorkit::DoorEnd::Sysop);
    EXPECT_LE(sysop.tick, 96) << "Alt-X waited for the sequence";
  }
}

// A sequence gets about a second: what is trickled after that is typed.
TEST_F(InputLineTest, ASequenceEndsAfterASecond) {
  fake.caller->Type("\x1B[");
  for (int i = 1; i <= 6; ++i) fake.system.After(9 * i, [this] { fake.caller->Type("0"); });
  fake.system.After(60, [this] { fake.caller->Type("\r"); });
  std::string typed = Input(20);
  EXPECT_FALSE(typed.empty()) << "the sequence swallowed the trickle";
  // The zeros come at ticks 9 to 54. Some fall within the sequence's second and are lost with it,
  // so at most five of the six are typed, but at least one must be.
  EXPECT_LE(typed.size(), 5u);
  EXPECT_EQ(typed.find_first_not_of('0'), std::string::npos) << typed;
}

class EditLinesTest : public PromptTest {
 protected:
  // The block starts at row 3, column 5, which is why the tests look at fake.Row(3) from index 4.
  // The list is filled with old lines beforehand to show that the editor clears it.
  std::vector<std::string> Edit(int maximum, int width, int escapeIgnored = 1, int column = 5) {
    doorkit::DoorGotoXY(door, 3, 1);
    std::vector<std::string> lines{"old", "old"};
    doorkit::DoorEditLines(door, lines, maximum, column, width, escapeIgnored);
    return lines;
  }
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l;
    return all;
  }
};

TEST_F(EditLinesTest, NoLinesReturnsAtOnceWithAClearedList) {
  fake.caller->Type("x");
  EXPECT_TRUE(Edit(0, 10).empty());
  // The typed x is still waiting: with no lines to fill, the editor reads no key at all.
  EXPECT_EQ(Pending(), "x");
}

TEST_F(EditLinesTest, EnterEndsEachLineAndTheLastOneEndsTheBlock) {
  fake.caller->Type("one\rtwo\rthree\rfour");
  EXPECT_EQ(Edit(3, 20), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(Pending(), "four");
  EXPECT_EQ(fake.Row(3).substr(4, 3), "one");
  EXPECT_EQ(fake.Row(4).substr(4, 3), "two");
  EXPECT_EQ(fake.Row(5).substr(4, 5), "three");
}

TEST_F(EditLinesTest, EscapeReturnsWhatWasTypedUnlessIgnored) {
  fake.caller->Type("abc\x1Bzz");
  // The list always has the full number of lines, with the untouched ones empty.
  EXPECT_EQ(Edit(3, 20, 0), (std::vector<std::string>{"abc", "", ""}));
  // Takes out the "zz" left behind the Escape, which would otherwise be typed into the next edit.
  Pending();
  // The literal is split because c is a hex digit and would become part of the \x1B escape. An
  // ignored Escape leaves the typed text standing, whereas the one-line field is emptied by it.
  fake.caller->Type("ab\x1B" "c\r");
  EXPECT_EQ(Edit(1, 20, 1), (std::vector<std::string>{"abc"}));
}

TEST_F(EditLinesTest, BackspaceDropsACharacterAndStepsBackOnly) {
  for (const std::string backspace : {"\b", "\x7F"}) {
    fake.console.Extended(0x48);
    // The first backspace meets an empty line and does nothing. The second drops the y by moving
    // the cursor back only, with no blank sent, and the z then overwrites the cell.
    fake.caller->Type(backspace + "xy" + backspace + "z\r");
    EXPECT_EQ(Edit(1, 20), (std::vector<std::string>{"xz"})) << int(backspace[0]);
    EXPECT_NE(TakeSent().find("xy\bz"), std::string::npos) << int(backspace[0]);
  }
}

TEST_F(EditLinesTest, EditingKeysWorkWithinTheLineAndControlBytesAreNotTyped) {
  // Line one: "acd", b put after the a, Delete at the end without effect, then at the start the a
  // is deleted and A typed, giving "Abcd". Line two: "wxyz" with the cursor before y, Delete
  // removes y, DEL removes x, and q lands between w and z.
  fake.caller->Type("acd\x1B[D\x1B[Db\x1B[F\x1B[3~\x1B[H\x1B[3~A\x01\x16\x19\t\x1B[A\r" "wxyz\x1B[D\x1B[D\x1B[3~\x7F" "q\r");
  EXPECT_EQ(Edit(2, 5), (std::vector<std::string>{"Abcd", "wqz"}));
  EXPECT_EQ(fake.Row(3).substr(4, 5), "Abcd ");
  EXPECT_EQ(fake.Row(4).substr(4, 5), "wqz  ");
  EXPECT_EQ(TakeSent().find_first_of(std::string("\x01\x16\x19\t", 4)), std::string::npos);
}

TEST_F(EditLinesTest, AFullLineTakesNothingInsideAndTheLastOneEndsTheBlock) {
  // Putting x inside "abc" fills the fourth and last cell of the only line, which ends the block
  // without Enter.
  fake.caller->Type("abc\x1B[Dx");
  EXPECT_EQ(Edit(1, 4), (std::vector<std::string>{"abxc"}));
  // Here the line is full already, so the x inside it is refused and nothing wraps; Enter moves on
  // and Escape ends the block.
  fake.caller->Type("abcd\x1B[Dx\r\x1B");
  EXPECT_EQ(Edit(2, 4, 0), (std::vector<std::string>{"abcd", ""}));
}

// After a chat over the block: the stored lines and the one under way drawn
// again from the block's first row, the cursor where it was.
TEST_F(EditLinesTest, AWaitingBlockDrawsItselfAgainAfterTheDoorsScreen) {
  int repaints = 0;
  doorkit::DoorSetRepaint(door, [&] {
    ++repaints;
    // Clearing the screen wipes the local rows, so the text found in rows 3 and 4 afterwards must
    // have been drawn again by the editor.
    doorkit::DoorSend(door, "\x1B[2J");
  });
  // The cursor rests before the x when the chat begins, so the o typed after it makes "twox" only
  // if that place is kept.
  fake.caller->Type("one\rtwx\x1B[D");
  fake.system.After(3, [this] { fake.console.Alt(0x2E); });     // Alt-C
  fake.system.After(6, [this] { fake.console.Type("\x1B"); });  // the sysop ends it
  fake.system.After(9, [this] { fake.caller->Type("o\r"); });
  EXPECT_EQ(Edit(2, 10), (std::vector<std::string>{"one", "twox"}));
  EXPECT_EQ(fake.Row(3).substr(4, 4), "one ");
  EXPECT_EQ(fake.Row(4).substr(4, 5), "twox ");
  EXPECT_EQ(repaints, 1);
}

TEST_F(EditLinesTest, TheLastLineEndsTheBlockWhenFull) {
  fake.caller->Type("abcdefg");
  EXPECT_EQ(Edit(1, 5), (std::vector<std::string>{"abcde"}));
  // The fifth character ends the block at once, and the two behind it stay in the queue for
  // whoever reads next.
  EXPECT_EQ(Pending(), "fg");
}

TEST_F(EditLinesTest, WrapAtABlankCarriesTheWordToTheNextRow) {
  fake.caller->Type("hello world again\r");
  // "hello worl" fills the ten cells, and the d then carries "worl" down to make "world". The
  // blank at the break stays with the upper line. In the same way "world agai" breaks when the n
  // arrives.
  EXPECT_EQ(Edit(3, 10), (std::vector<std::string>{"hello ", "world ", "again"}));
  EXPECT_EQ(fake.Row(3).substr(4, 11), "hello      ");  // the carried "worl" erased
  EXPECT_EQ(fake.Row(4).substr(4, 11), "world      ");
  EXPECT_EQ(fake.Row(5).substr(4, 6), "again ");
}

TEST_F(EditLinesTest, WrapWithoutABlankCarriesOnlyTheTypedCharacter) {
  fake.caller->Type("abcdefg\r");
  // With no blank to break at, "abcde" stays whole, and the f that did not fit starts the next
  // row.
  EXPECT_EQ(Edit(2, 5), (std::vector<std::string>{"abcde", "fg"}));
  EXPECT_EQ(fake.Row(3).substr(4, 6), "abcde ");
  EXPECT_EQ(fake.Row(4).substr(4, 3), "fg ");
}

TEST_F(EditLinesTest, WrappedTextKeepsEveryTypedCharacterOnce) {
  const std::pair<std::string, int> cases[] = {
      {"the quick brown fox jumps over the lazy dog", 10},
      {"abcd ef gh", 5},          // blank at the width
      {"abcde fghij klmno", 5},   // typed blank just past the width
      {"a b c d e f g h i j k", 4},
      {"    leading blanks and  doubled  blanks", 7},
      {"nospacesatallinthisline", 6},
  };
  for (const auto& [text, width] : cases) {
    fake.caller->Type(text + "\x1B");
    // Twenty lines are more than the texts need, so the block never fills up; the Escape, not
    // ignored here, ends it.
    std::vector<std::string> lines = Edit(20, width, 0);
    // The lines are joined without a separator, so a blank lost at a break or a carried word kept
    // twice would show.
    EXPECT_EQ(Joined(lines), text) << text;
    for (const std::string& l : lines) EXPECT_LE(static_cast<int>(l.size()), width) << text;
  }
}

}  // namespace
