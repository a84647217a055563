// The kit's forms that return their answer and take named kinds against
// the forms that answer through arguments and take numbers: with the same
// keys each pair answers alike and sends the caller the same bytes, so no
// name stands for the wrong number.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "doorkit/classic.h"
#include "prompts_fixture.h"
#include "scratch_dir.h"

namespace {

using doorkit::Door;

// Each test hands Check a table of pairs. Run plays one form on a newly opened call, and Check
// sets what the two forms of a pair gave side by side.
class ReturnFormsTest : public promptstest::PromptTest {
 protected:
  // Both forms return a string, so a number picked, a line typed or no answer at all goes through
  // the same comparison.
  struct Pair {
    const char* name;
    std::string keys;
    std::function<std::string(Door&)> named, numbered;
  };

  // What a form answers and what it sends, with the keys typed.
  std::pair<std::string, std::string> Run(const std::string& keys, const std::function<std::string(Door&)>& form) {
    // The two intro texts differ, so a display in the other mode shows.
    call.Text(calltest::TextId::FileIntroAltText) = "[other intro]";
    OpenAt(1);
    // The keys are typed before the form starts, so it finds them waiting and the test needs no
    // timing.
    fake.caller->Type(keys);
    std::string answer = form(door);
    // Keys left over count as part of the result: a form that reads one key more or fewer than its
    // partner differs even when answer and output agree.
    return {answer, TakeSent() + "|" + Pending()};
  }

  // The expected value is whatever the other form gave, so the tables spell out no answers. The
  // name tells which pair a failure belongs to.
  void Check(const std::vector<Pair>& pairs) {
    for (const Pair& p : pairs) EXPECT_EQ(Run(p.keys, p.named), Run(p.keys, p.numbered)) << p.name;
  }
  testing_files::ScratchDir dir;
};

// Among the numbers paired here, capitals are a negative last argument, -5 against 5. Escape ends
// the block editor at 0 and is ignored at 1, and text waits for a key at 0 and is shown alone at
// 1.
TEST_F(ReturnFormsTest, PromptsAnswerAsTheirOutputArgumentForms) {
  using doorkit::EscapeKey;
  using doorkit::LetterCase;
  // ESC [ C and ESC [ B are the ANSI sequences for cursor right and cursor down. The block editor
  // rows compare the second line, so the list must hold at least two.
  Check({
      {"input line as typed", "Hi there\r",
       [](Door& d) { return doorkit::DoorInputLine(d, "> ", 15, 1, 5); },
       [](Door& d) { std::string r; doorkit::DoorInputLine(d, "> ", r, 15, 1, 5); return r; }},
      {"input line in capitals", "Hi there\r",
       [](Door& d) { return doorkit::DoorInputLine(d, "> ", 15, 1, 5, LetterCase::Upper); },
       [](Door& d) { std::string r; doorkit::DoorInputLine(d, "> ", r, 15, 1, -5); return r; }},
      {"block editor ended by Escape", "one two\x1B",
       [](Door& d) { return doorkit::DoorEditLines(d, 3, 1, 5)[1]; },
       [](Door& d) { std::vector<std::string> l; doorkit::DoorEditLines(d, l, 3, 1, 5, 0); return l[1]; }},
      {"block editor ignoring Escape", "one\x1B two!",
       [](Door& d) { return doorkit::DoorEditLines(d, 2, 1, 4, EscapeKey::Ignored)[1]; },
       [](Door& d) { std::vector<std::string> l; doorkit::DoorEditLines(d, l, 2, 1, 4, 1); return l[1]; }},
      {"masked input", "5551234\r",
       [](Door& d) { return doorkit::DoorMaskedInput(d, "999-9999"); },
       [](Door& d) { std::string r; doorkit::DoorMaskedInput(d, "999-9999", r); return r; }},
      {"bar menu", "\x1B[C\r",
       [](Door& d) { return std::to_string(doorkit::DoorBarMenu(d, "Yes;No;Maybe", 2)); },
       [](Door& d) { int r = 0; doorkit::DoorBarMenu(d, "Yes;No;Maybe", 2, r); return std::to_string(r); }},
      {"light-bar menu with a double frame and a shadow", "\x1B[Bq",
       [](Door& d) {
         // No count is passed here, since the list carries its own length.
         return std::to_string(doorkit::DoorLightBarMenu(d, " M ", {"Read", "Post", "Quit"}, 7, 14, 1, 5,
                                                         doorkit::BoxStyle::Double, doorkit::Shadow::Cast));
       },
       [](Door& d) {
         int r = 0;
         // The 3 is the number of items and must change with the list. The closing 4 and 1 stand
         // for BoxStyle::Double and Shadow::Cast.
         doorkit::DoorLightBarMenu(d, " M ", {"Read", "Post", "Quit"}, 3, r, 7, 14, 1, 5, 4, 1);
         return std::to_string(r);
       }},
      {"shown text waiting for a key", "xn",
       [](Door& d) { return doorkit::DoorShowText(d, "Go? ", "yn", doorkit::TextEnd::WaitForKey); },
       [](Door& d) { std::string r; doorkit::DoorShowText(d, "Go? ", "yn", r, 0); return r; }},
      {"shown text alone", "x",
       [](Door& d) { return doorkit::DoorShowText(d, "Go? ", "yn", doorkit::TextEnd::ShowOnly); },
       [](Door& d) { std::string r; doorkit::DoorShowText(d, "Go? ", "yn", r, 1); return r; }},
  });
}

// The type and page forms answer nothing, so their rows return an empty string and compare by the
// bytes sent and the keys left over.
TEST_F(ReturnFormsTest, FileDisplaysTakeTheirKindsByName) {
  using doorkit::DisplayMode;
  using doorkit::StopKey;
  std::string lines;
  // Thirty lines are more than a 25 row screen holds, which gives the paged displays a place to
  // stop.
  for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + "\r\n";
  dir.Write("LONG.TXT", lines);
  dir.Write("SCREEN.ASC", "a screen\r\n");
  // The path leaves off the .ASC the file was written with, so finding the file is left to the
  // form.
  const std::string file = dir / "LONG.TXT", screen = dir / "SCREEN";
  // "s" stops a display that offers the stop key and is dropped by one
  // that withholds it; "n" answers a page prompt, the keys left waiting for
  // it while the lines go out.
  Check({
      {"typed with the stop key", "s",
       [&](Door& d) { doorkit::DoorTypeFile(d, file, StopKey::Offered); return std::string(); },
       [&](Door& d) { doorkit::DoorTypeFile(d, file, 0); return std::string(); }},
      {"typed without the stop key", "s",
       [&](Door& d) { doorkit::DoorTypeFile(d, file, StopKey::Withheld); return std::string(); },
       [&](Door& d) { doorkit::DoorTypeFile(d, file, 1); return std::string(); }},
      {"paged with the stop key", "n",
       [&](Door& d) { doorkit::DoorSetDisplayKeys(d, 0); doorkit::DoorPageFile(d, file, StopKey::Offered); return std::string(); },
       [&](Door& d) { doorkit::DoorSetDisplayKeys(d, 0); doorkit::DoorPageFile(d, file, 0); return std::string(); }},
      {"paged without the stop key", "n",
       [&](Door& d) { doorkit::DoorSetDisplayKeys(d, 0); doorkit::DoorPageFile(d, file, StopKey::Withheld); return std::string(); },
       [&](Door& d) { doorkit::DoorSetDisplayKeys(d, 0); doorkit::DoorPageFile(d, file, 1); return std::string(); }},
      {"a screen that waits", "zq",
       [&](Door& d) { return doorkit::DoorShowScreenFile(d, screen, "q", doorkit::ScreenEnd::Wait); },
       [&](Door& d) { std::string r; doorkit::DoorShowScreenFile(d, screen, "q", r, 0); return r; }},
      {"a screen that does not wait", "z",
       [&](Door& d) { return doorkit::DoorShowScreenFile(d, screen, "q", doorkit::ScreenEnd::Return); },
       [&](Door& d) { std::string r; doorkit::DoorShowScreenFile(d, screen, "q", r, 1); return r; }},
  });
  for (int mode = 1; mode <= 9; ++mode) {
    if (mode == 3) continue;
    // Modes 1 and 2 are given the text itself, the later ones the path of a file.
    const std::string shown = mode <= 2 ? "a text" : file;
    // Modes 8 and 9 get the same setting of display keys and the same "n" as the paged rows above.
    const bool paged = mode >= 8;
    // The lambdas hold references to this round's locals. That works because Check runs them
    // before the round ends.
    Check({{"display mode", paged ? "n" : "x",
            [&](Door& d) {
              if (paged) doorkit::DoorSetDisplayKeys(d, 0);
              return doorkit::DoorDisplay(d, shown, static_cast<DisplayMode>(mode), "x");
            },
            [&](Door& d) {
              if (paged) doorkit::DoorSetDisplayKeys(d, 0);
              // The argument goes both ways: it brings in the "x" that the named form takes as its
              // last argument, and it carries the answer back.
              std::string k = "x";
              doorkit::DoorDisplay(d, shown, mode, k);
              return k;
            }}});
  }
}

TEST_F(ReturnFormsTest, SplitTextReturnsItsPieces) {
  // "A;B;C" with room for 2 drops the C and does not join it to the B. A separator at the end
  // gives an empty last piece, while an empty text gives no piece at all.
  const struct {
    const char* text;
    int capacity;
    std::vector<std::string> pieces;
  } cases[] = {
      {"A;B;C", 2, {"A", "B"}}, {"A;B;", 10, {"A", "B", ""}}, {"", 10, {}}, {"One", 10, {"One"}}};
  for (const auto& c : cases) EXPECT_EQ(doorkit::SplitText(c.text, ";", c.capacity), c.pieces) << c.text;
}

}  // namespace
