/*
 * Checks how files and short texts go out to the caller: screen files chosen by terminal, typed
 * files with a stop and a pause key, paged files, raw files and prompts that wait for a key. Tests
 * type keys into the fake caller, at once or after some ticks, run a display function, and compare
 * what was sent, which keys are still pending and how much time passed on the fake clock. TakeSent
 * also empties the output, so it returns only what came since the last call.
 */
#include "doorkit/output/output_parts_internal.h"
#include "doorkit/prompts/file_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorkit/classic.h"
#include "prompts_fixture.h"
#include "scratch_dir.h"

namespace {

using namespace std::string_literals;
using calltest::Count;
using fakes::EndStatus;

constexpr std::string_view Missing = "Data file not found.";
constexpr std::string_view More = "More Y/N? ";

// Each line holds "line " once, so counting that text in the output counts the lines shown.
std::string Numbered(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class FileDisplayTest : public promptstest::PromptTest {
 protected:
  std::string File(const std::string& name, const std::string& content) {
    dir.Write(name, content);
    return dir / name;
  }
  std::string Display(const std::string& name, int mode, std::string keys) {
    // DoorDisplay writes its answer back into `keys`. That is this function's own copy, so it is
    // returned for the test to look at.
    doorkit::DoorDisplay(door, name, mode, keys);
    return keys;
  }
  // Types the next answer each time a new page prompt has gone out.
  void AnswerPrompts(std::vector<std::string> answers) {
    answers_ = std::move(answers);
    answered_ = 0;
    // The callback is installed once and keeps itself going. Later calls only replace the answers
    // it works through.
    if (answer_) return;
    answer_ = [this] {
      // Types an answer only when more prompts have gone out than were answered. As the count
      // starts again at 0, the output has to be emptied with TakeSent before new answers are set.
      if (Count(fake.Sent(), More) > answered_ && answered_ < answers_.size())
        fake.caller->Type(answers_[answered_++]);
      // Books itself again for the next tick, so prompts are noticed while the display function is
      // still waiting.
      fake.system.After(1, answer_);
    };
    fake.system.After(1, answer_);
  }
  testing_files::ScratchDir dir;

 private:
  std::vector<std::string> answers_;
  size_t answered_ = 0;
  std::function<void()> answer_;
};

TEST_F(FileDisplayTest, ScreenFileSuitsTheTerminal) {
  struct Case {
    int level;
    bool ans, asc;
    std::string shown;
  };
  // Levels 1 and 2 take the .ans file, and level 1 falls back to .asc when there is none. Level 0
  // takes only .asc: with just an .ans file it gets the notice.
  const Case cases[] = {
      {1, true, true, "ANSI art"},  {1, false, true, "plain art"}, {0, true, true, "plain art"},
      {2, true, false, "ANSI art"}, {0, true, false, std::string(Missing)},
      {1, false, false, std::string(Missing)},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so that files of the one before cannot be found.
    testing_files::ScratchDir files;
    if (c.ans) files.Write("menu.ans", "ANSI art");
    if (c.asc) files.Write("Menu.Asc", "plain art");
    OutputOf(door).Emulation.Level = c.level;
    TakeSent();
    std::string result = "kept";
    // The files are menu.ans and Menu.Asc while the name asked for is "MENU", so the lookup has to
    // ignore case. A file that was shown sets `result` to the key list; a missing one leaves it
    // alone.
    doorkit::DoorShowScreenFile(door, files / "MENU", "Q", result, 1);
    EXPECT_NE(TakeSent().find(c.shown), std::string::npos) << c.level << c.ans << c.asc;
    EXPECT_EQ(result, c.shown == Missing ? "kept" : "Q") << c.level << c.ans << c.asc;
  }
}

TEST_F(FileDisplayTest, AListedKeyStopsTheScreenOrEndsTheWait) {
  // Cuts ".ans" off the path: the 4 characters kept after the directory are "/art".
  const std::string base = File("art.ans", std::string(100, '*')).substr(0, dir.Path().size() + 4);
  std::string result;
  fake.caller->Type("q");
  doorkit::DoorShowScreenFile(door, base, "Q", result, 0);
  EXPECT_EQ(result, "Q");
  EXPECT_EQ(TakeSent(), std::string(12, '*'));  // stopped after the first piece

  // Nothing typed while sending: the whole screen, then a wait in which
  // other keys are dropped.
  fake.system.After(5, [this] { fake.caller->Type("xyQz"); });
  result.clear();
  doorkit::DoorShowScreenFile(door, base, "q", result, 0);
  EXPECT_EQ(result, "Q");
  EXPECT_EQ(TakeSent(), std::string(100, '*'));
  // "x" and "y" were dropped by the wait and "Q" ended it, so only what came after is left.
  EXPECT_EQ(Pending(), "z");
}

TEST_F(FileDisplayTest, TheClosingWaitEndsOnInactivity) {
  const std::string name = File("art.ans", "art");
  // No key is typed, so the wait can end only by the door itself ending.
  EXPECT_TRUE(EndStatus([&] { Display(name, 4, "Q"); }).has_value());
}

TEST_F(FileDisplayTest, ModeFourWithoutKeysReturnsAtOnce) {
  const std::string name = File("art.ans", "art");
  const int64_t before = fake.system.Elapsed();
  EXPECT_EQ(Display(name, 4, ""), "");
  EXPECT_EQ(fake.system.Elapsed(), before);
  EXPECT_EQ(TakeSent(), "art");
}

TEST_F(FileDisplayTest, FilesGoOutAsStoredInPiecesOfTwelve) {
  // The s suffix keeps the zero byte, at which a plain literal would end. The literal is split
  // after \x1F because the "a" that follows would count as another hex digit.
  const std::string bytes = "\x1B[1;31mred\r\n\x16\x01\x1F" "avatar\x00z"s + std::string(7, '.');
  ASSERT_EQ(bytes.size(), 30u);
  const std::string name = File("thirty.bin", bytes);
  EXPECT_EQ(Display(name, 5, "q"), "Q");  // no key stopped it: the list in upper case
  EXPECT_EQ(TakeSent(), bytes);
  // A key of the list typed before the start stops it after one piece.
  for (int mode : {4, 5}) {
    // Keys are looked at only after a piece has gone out, so 12 bytes are sent even though the key
    // was there first.
    fake.caller->Type("Q");
    EXPECT_EQ(Display(name, mode, "Q"), "Q");
    EXPECT_EQ(TakeSent(), bytes.substr(0, 12));
  }
}

TEST_F(FileDisplayTest, TypedFileStopsOnlyWithTheStopKey) {
  const std::string name = File("text.txt", std::string(40, '#'));
  fake.caller->Type("S");
  // With 1 as the last argument S does not stop the file. With 0, below, it does, after the first
  // piece.
  doorkit::DoorTypeFile(door, name, 1);
  EXPECT_EQ(TakeSent(), "\f\r\n" + std::string(40, '#'));
  fake.caller->Type("s");
  doorkit::DoorTypeFile(door, name, 0);
  EXPECT_EQ(TakeSent(), "\f\r\n" + std::string(12, '#'));
  fake.caller->Type("x");  // not a key of these modes: dropped
  doorkit::DoorTypeFile(door, name, 0);
  EXPECT_EQ(TakeSent(), "\f\r\n" + std::string(40, '#'));
  EXPECT_EQ(Pending(), "");
}

TEST_F(FileDisplayTest, PauseEndsAfterItsTimeOrOnAKeyThatIsDiscarded) {
  const std::string name = File("text.txt", std::string(40, '#'));
  fake.caller->Type("Pxx");  // keys typed before the pause are discarded with it
  int64_t start = fake.system.Elapsed();
  doorkit::DoorTypeFile(door, name, 1);
  int64_t paused = fake.system.Elapsed() - start;
  // The pause is meant to last about 15 seconds at some 18 ticks each; the bounds allow a second
  // either way.
  EXPECT_GE(paused, 14 * 18);
  EXPECT_LE(paused, 16 * 18 + 1);
  EXPECT_EQ(TakeSent(), "\f\r\n" + std::string(40, '#'));
  EXPECT_EQ(Pending(), "");

  fake.caller->Type("p");
  // This key comes from the console, not from the caller, and ends the pause as well, about 40
  // ticks in.
  fake.system.After(40, [this] { fake.console.Type("k"); });
  start = fake.system.Elapsed();
  doorkit::DoorTypeFile(door, name, 0);
  EXPECT_NEAR(static_cast<double>(fake.system.Elapsed() - start), 40, 2);
  EXPECT_EQ(Pending(), "");  // the key that ended the pause is not input
  EXPECT_EQ(TakeSent(), "\f\r\n" + std::string(40, '#'));

  // A door that sleeps as long as it may ends the pause in the same tick.
  fake.system.sleeps = true;
  fake.system.waits = 0;
  fake.caller->Type("P");
  start = fake.system.Elapsed();
  doorkit::DoorTypeFile(door, name, 1);
  EXPECT_EQ(fake.system.Elapsed() - start, paused);
  // Few waits show that the door sleeps through to the end of the pause instead of waking on each
  // tick.
  EXPECT_LE(fake.system.waits, 2);
}

TEST_F(FileDisplayTest, TheScreenAndPauseKeysAreOffWhenDisplayKeysAreOff) {
  const std::string name = File("text.txt", std::string(40, '#'));
  doorkit::DoorSetDisplayKeys(door, 0);
  fake.caller->Type("SP");
  doorkit::DoorTypeFile(door, name, 0);
  EXPECT_EQ(TakeSent(), "\f\r\n" + std::string(40, '#'));
  EXPECT_EQ(Display(name, 5, "S"), "S");
  // With display keys off, S and P are neither acted on nor taken out of the input.
  EXPECT_EQ(Pending(), "SP");
}

TEST_F(FileDisplayTest, PagedFileAsksBeforeLines22And45) {
  const std::string name = File("sixty.txt", Numbered(60));
  struct Case {
    std::vector<std::string> answers;
    int lastLine;
    std::string echo;
  };
  const Case cases[] = {
      {{"N"}, 21, "N"},
      {{"n"}, 21, "N"},
      {{"\r", "\r"}, 60, ""},
      {{"y", "Y"}, 60, "Y"},
      {{"x?Y", "n"}, 44, "Y"},  // other keys are dropped at the prompt
  };
  for (const Case& c : cases) {
    AnswerPrompts(c.answers);
    doorkit::DoorPageFile(door, name, 1);
    const std::string sent = TakeSent();
    const std::string tag = c.answers[0] + c.answers.back();
    EXPECT_TRUE(sent.starts_with("\f\r\nline 1\r\n")) << tag;
    // The prompt is wiped with 12 backspaces whatever was echoed, even nothing.
    const std::string firstPrompt = "line 21\r\n"s + std::string(More) + c.echo + std::string(12, '\b');
    if (c.lastLine == 21) {
      EXPECT_TRUE(sent.ends_with(firstPrompt)) << tag;  // line 22 is not shown
    } else {
      EXPECT_NE(sent.find(firstPrompt + "line 22\r\n"), std::string::npos) << tag;
    }
    EXPECT_EQ(Count(sent, "line "), static_cast<size_t>(c.lastLine)) << tag;
    EXPECT_EQ(Count(sent, More), c.lastLine == 21 ? 1u : 2u) << tag;
    if (c.lastLine > 44) {
      EXPECT_NE(sent.find("line 44\r\n"s + std::string(More)), std::string::npos) << tag;
    }
    // Takes out keys left over from this case so they cannot answer the next one's prompts.
    Pending();
  }
}

TEST_F(FileDisplayTest, ShowTextWaitsForAnAnswerKey) {
  std::string answer;
  fake.caller->Type("xn");
  doorkit::DoorShowText(door, "Sure (Y/N)? ", "YN", answer, 0);
  EXPECT_EQ(answer, "N");
  fake.caller->Type("y");
  doorkit::DoorShowText(door, "Again? ", "yn", answer, 0);
  EXPECT_EQ(answer, "Y");
  EXPECT_EQ(TakeSent(), "Sure (Y/N)? Again? ");
  // An empty key list means there is nothing to wait for, and the earlier answer is cleared.
  doorkit::DoorShowText(door, "No keys", "", answer, 0);
  EXPECT_EQ(answer, "");
  fake.caller->Type("Y");
  // With 1 as the last argument the text is only shown: the answer becomes the whole list and the
  // typed Y stays in the input.
  doorkit::DoorShowText(door, "Show only", "YN", answer, 1);
  EXPECT_EQ(answer, "YN");
  EXPECT_EQ(Pending(), "Y");
}

TEST_F(FileDisplayTest, MissingFileShowsTheNoticeAndPauses) {
  for (int mode : {4, 5, 6, 7, 8, 9}) {
    const int64_t start = fake.system.Elapsed();
    EXPECT_EQ(Display(dir / "none.txt", mode, "q"), "Q");
    EXPECT_EQ(TakeSent(), "\r\n\r\nData file not found.\r\n\r\n") << mode;
    // The notice stays up for at least 72 ticks, about four seconds.
    EXPECT_GE(fake.system.Elapsed() - start, 72) << mode;
  }
  // A directory is not a file to show.
  dir.MakeDir("folder");
  EXPECT_EQ(Display(dir / "folder", 5, ""), "");
  EXPECT_NE(TakeSent().find(Missing), std::string::npos);
}

TEST_F(FileDisplayTest, RawFileGoesToTheCallerAlone) {
  const std::string name = File("raw.txt", "one\ntwo\r\n");
  // Kept to show that the local screen does not change. In what the caller gets, a bare LF becomes
  // CR LF, while an existing CR LF is not doubled.
  const std::string row1 = fake.Row(1);
  doorkit::DoorSendFileRaw(door, name);
  EXPECT_EQ(TakeSent(), "one\r\ntwo\r\n");
  EXPECT_EQ(fake.Row(1), row1);
  doorkit::DoorSendFileRaw(door, dir / "none.txt");
  EXPECT_NE(TakeSent().find(Missing), std::string::npos);
}

class LocalDisplayTest : public promptstest::PromptTest {
 protected:
  // Leaves out the usual setup, because the test opens a local call itself.
  void SetUp() override {}
};

TEST_F(LocalDisplayTest, RawFileSendsNothingOnALocalCall) {
  OpenLocal();
  testing_files::ScratchDir files;
  files.Write("raw.txt", "one\r\n");
  doorkit::DoorSendFileRaw(door, files / "raw.txt");
  EXPECT_EQ(fake.Row(1).find("one"), std::string::npos);
}

// A pause that begins just before midnight, when the tick count wraps.
class MidnightPauseTest : public promptstest::PromptTest {
 protected:
  void SetUp() override {
    // Moved before the usual setup, so that the door starts with less than 100 ticks left to
    // midnight. A pause of some 270 ticks then has to cross it.
    fake.system.Advance(platform::TicksPerDay - 100000 - 60);
    PromptTest::SetUp();
  }
};

TEST_F(MidnightPauseTest, PauseEndsOnTimeAcrossMidnight) {
  testing_files::ScratchDir files;
  files.Write("text.txt", std::string(40, '#'));
  ASSERT_GT(fake.system.BiosTicks(), platform::TicksPerDay - 100);
  fake.caller->Type("P");
  // Elapsed keeps counting over midnight, where BiosTicks starts again, so the length is measured
  // with it.
  const int64_t start = fake.system.Elapsed();
  doorkit::DoorTypeFile(door, files / "text.txt", 1);
  const int64_t paused = fake.system.Elapsed() - start;
  EXPECT_LT(fake.system.BiosTicks(), 1000);  // the pause went past midnight
  EXPECT_GE(paused, 14 * 18);
  EXPECT_LE(paused, 16 * 18 + 1);
}

}  // namespace
