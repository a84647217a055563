// The door's own screens over the fakes: the local status bar and its
// clock, admission, the yah/nah bar's keys, the coloured wall lines and
// the cleaning of posts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/admission.h"
#include "app/app.h"
#include "app/door_settings.h"
#include "app/post_text.h"
#include "app/status_bar.h"
#include "app/wall_screen.h"
#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/caller_size_internal.h"
#include "doorkit/classic.h"
#include "doorkit/door.h"
#include "doorkit/call/key_input.h"
#include "doorkit/call/open_close.h"
#include "doorkit/output/output_parts_internal.h"
#include "doorkit/output/output_path.h"
#include "fakes/fake_platform.h"
#include "scratch_dir.h"

namespace {

using testing_files::ScratchDir;
using fakes::EndStatus;

// A door over a fake platform, with a caller's details already filled in but the call not yet
// opened. Tests that need an open call use DoorOpen or AdmitCaller themselves; the status bar can
// be drawn without either.
class WallDoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first so that the files a test writes lie where the door's code, which is given no
    // path, looks for them.
    dir.Enter();
    CallSetup& s = app.Setup;
    s.Title = "Scrawlbox Lite v2L";
    s.UserName = "Jane Roe";
    s.SysopName = "The Sysop";
    s.ConnectionText = "38400 BAUD,N,8,1";
    s.PortText = "1";
    s.GraphicsText = "1";
    s.MinutesText = "60";
    // Settings are worked out from Setup at this moment. A test that later changes the port or
    // graphics text and then opens the door has to fill them again, while the status bar reads
    // Setup directly.
    app.Settings = scrawlx::FillDoorCall(s);
    CallOf(door).Call.ForcedScreen = doorkit::UsualScreen;  // no question about the size first
  }
  using CallSetup = scrawlx::CallSetup;

  uint8_t Attr(int col) const { return fake.AttrAt(25, col); }

  // The order matters: the door is built on the fake platform and the app on the door, and they
  // are destroyed in reverse.
  ScratchDir dir;
  fakes::FakePlatform fake;
  doorkit::Door door{fake.Os()};
  scrawlx::App app{door};
};

// The high half of an attribute is the background, here blue, and the low half the letter colour:
// OnBlue(15) is 0x1F. A colour above 15 would spill into the background bits.
constexpr uint8_t OnBlue(int fg) { return static_cast<uint8_t>(0x10 | fg); }

TEST_F(WallDoorTest, StatusBarLayoutAndColours) {
  scrawlx::LocalStatusBar(app);
  const std::string row = fake.Row(25);
  EXPECT_EQ(row.substr(0, 18), " Name: [Jane Roe] ");
  EXPECT_EQ(row.substr(28, 1), "\xB3");
  EXPECT_EQ(row.substr(30, 18), "Scrawlbox Lite v2L");
  EXPECT_EQ(row.substr(49, 31), "\xB3  [Tm: 12:00]  [38400] [ANSi] ");
  struct Span {
    int from, to;
    uint8_t attr;
  };
  // Blink is dark grey on blue with the top bit set. In the table below it belongs to column 60
  // alone, the colon of the clock.
  const uint8_t W = OnBlue(15), G = OnBlue(7), D = OnBlue(8), Blink = 0x98;
  // The spans cover columns 1 to 80 without a gap, so a stray colour anywhere on the row is
  // caught. Columns count from 1 here but from 0 in the substr calls above.
  const Span spans[] = {
      {1, 1, W},   {2, 5, G},   {6, 8, D},   {9, 16, W},  {17, 17, D}, {18, 28, W},
      {29, 29, D}, {30, 49, W}, {50, 53, D}, {54, 55, G}, {56, 57, D}, {58, 59, W},
      {60, 60, Blink}, {61, 62, W}, {63, 63, D}, {64, 65, W}, {66, 66, D}, {67, 71, G},
      {72, 74, D}, {75, 78, G}, {79, 79, D}, {80, 80, W},
  };
  for (const Span& s : spans)
    for (int c = s.from; c <= s.to; ++c) EXPECT_EQ(Attr(c), s.attr) << "column " << c;
  EXPECT_EQ(app.Out.Attribute, 0x0F) << "bright white on black afterwards";

  app.Setup.GraphicsText = "0";
  scrawlx::LocalStatusBar(app);
  EXPECT_EQ(fake.Row(25).substr(74, 4), "ASKE");
}

TEST_F(WallDoorTest, LongNamesRunUnderTheTitleAndNeverScrollTheScreen) {
  // Row 24 starts at byte 23 * 160, at 80 cells of two bytes each. Had writing past the end of row
  // 25 scrolled the screen, the X would be gone from there.
  fake.video.Bytes[23 * 160] = 'X';  // row 24 must stay where it is
  app.Setup.UserName = std::string(90, 'n');
  scrawlx::LocalStatusBar(app);
  const std::string row = fake.Row(25);
  // The name starts at column 9, so 72 of its 90 letters would fill the row to its end. What is
  // still readable over them shows the order in which the parts are written.
  EXPECT_EQ(row.substr(8, 22), std::string(22, 'n'));
  EXPECT_EQ(row.substr(30, 18), "Scrawlbox Lite v2L") << "the title is written after the name";
  EXPECT_EQ(row.substr(48, 32), "nnnnnTm" + std::string(25, 'n')) << "and \"Tm\" last of all";
  EXPECT_EQ(fake.Row(24)[0], 'X');
  EXPECT_EQ(fake.video.CursorRow, 1) << "the bar leaves the cursor alone";
}

TEST_F(WallDoorTest, ClockTicksOnRow25WhileTheCallerWaitsAndNothingReachesThem) {
  scrawlx::AdmitCaller(app, door);
  EXPECT_EQ(fake.Row(25).substr(57, 5), "12:00");
  EXPECT_FALSE(fake.video.CursorVisible);
  // Admission has sent output of its own; clearing it makes the check at the end speak for the
  // wait alone.
  fake.Sent().clear();
  // The new time must not show until the bar is next due. The row is therefore sampled from
  // callbacks during the wait, at tick 85, before the 91 are over, and at tick 100, after them.
  fake.system.timeOfDay = {12, 34, 56};
  const std::string before = fake.Row(25);
  std::string early, late;
  // Five seconds are 91 ticks.
  fake.system.After(85, [&] { early = fake.Row(25); });
  fake.system.After(100, [&] {
    late = fake.Row(25);
    fake.caller->Type("k");
  });
  EXPECT_EQ(doorkit::DoorGetKey(door), "k");
  EXPECT_EQ(early, before);
  EXPECT_EQ(late.substr(57, 5), "12:34");
  EXPECT_EQ(late.substr(30, 18), "Scrawlbox Lite v2L");
  EXPECT_EQ(fake.AttrAt(25, 60), 0x98);
  EXPECT_EQ(fake.Sent(), "") << "the bar is the sysop's alone";
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(fake.Row(r), std::string(80, ' ')) << "row " << r;
}

TEST_F(WallDoorTest, CentreColumnRoundsHalvesToEven) {
  // The column is (80 - length) / 2, with a half going to the even neighbour: 17 gives 31.5 and so
  // 32, 19 gives 30.5 and so 30. A text wider than the screen can give a negative column, as 83
  // gives -1.5 and so -2.
  const std::pair<int, int> cases[] = {{18, 31}, {17, 32}, {19, 30}, {0, 40}, {79, 0}, {81, 0}, {83, -2}};
  for (auto [length, column] : cases) EXPECT_EQ(scrawlx::CentreColumn(length), column) << length;
}

TEST_F(WallDoorTest, BadUsersMatchWholeLinesWithoutCaseOrBlanks) {
  EXPECT_FALSE(scrawlx::IsBarred("jane roe")) << "no file, nobody barred";
  // A sysop's editor may write UTF-8: "zoë ünal", "JOSÉ" as the door reads them.
  dir.Write("badusers.txt", "  jane roe \r\nmallory\n\r\nsome body else\r\nzoë ünal\r\nJOS\x90\r\n");
  // File and name meet in CP437 whatever the file was written in: the UTF-8 line matches \x89 and
  // \x9A, and the \x90 of the last line matches its small form \x82. Part of a line, such as
  // "body" or "jos", is not a match. The file has an empty line, and blank names count as barred.
  const std::pair<const char*, bool> cases[] = {
      {"JANE ROE", true},      {" Jane Roe  ", true}, {"MALLORY", true},  {"", true},
      {"   ", true},           {"jane roe jr", false}, {"body", false},  {"ZO\x89 \x9ANAL", true},
      {"jos\x82", true},       {"jos", false},
  };
  for (auto [name, barred] : cases) EXPECT_EQ(scrawlx::IsBarred(name), barred) << "'" << name << "'";
}

TEST_F(WallDoorTest, BarredSysopIsRefusedInALocalRunToo) {
  // The name is in capitals here and in small letters in the test before; both must be found.
  dir.Write("BADUSERS.TXT", "the sysop\r\n");
  app.Setup.UserName = app.Setup.SysopName;
  // Port 0 makes the run local, which takes effect only through the settings filled again below.
  // The caller's line is then detached, so the key that ends the wait has to come from the
  // console.
  app.Setup.PortText = "0";
  app.Settings = scrawlx::FillDoorCall(app.Setup);
  fake.serial.Attach(nullptr);
  std::string shown;
  // The refusal is read while the door still waits for a key, then the key lets it finish.
  fake.system.After(5, [&] {
    shown = fake.Row(4);
    fake.console.Type("x");
  });
  EXPECT_EQ(EndStatus([&] { scrawlx::AdmitCaller(app, door); }), 0);
  EXPECT_TRUE(shown.starts_with(" You are not  allowed in  this door.")) << shown;
}

TEST_F(WallDoorTest, BarKeysMoveTheSelection) {
  // BarKey reads from an open call, so the door is opened once, and the cases share it.
  doorkit::DoorOpen(door, app.Settings, app.Port.PortMode, app.Port.FlowControl, app.Port.IrqLine);
  struct Case {
    std::string remote;    // the caller's bytes
    int localScan = 0;     // or a local extended key
    int after;             // selection from 2
    std::string returned;  // what BarKey gives back
  };
  // Starting from 2, a move in either direction lands on 1. Local arrow keys move it as the
  // caller's do, while Enter, a lone escape, an unknown sequence and a letter leave it at 2.
  // Letters come back in capitals.
  const Case cases[] = {
      {" ", 0, 1, " "},        {"4", 0, 1, "4"},       {"6", 0, 1, "6"},       {"8", 0, 1, "8"},
      {"2", 0, 1, "2"},        {"\x1B[A", 0, 1, "\x1B"}, {"\x1B[B", 0, 1, "\x1B"}, {"\x1B[C", 0, 1, "\x1B"},
      {"\x1B[D", 0, 1, "\x1B"}, {"\x1B", 0, 2, "\x1B"},  {"\x1B[Z", 0, 2, "\x1B"}, {"y", 0, 2, "Y"},
      {"\r", 0, 2, "\r"},      {"", 0x4B, 1, ""},      {"", 0x48, 1, ""},      {"", 0x4D, 1, ""},
      {"", 0x50, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote + "/" + std::to_string(c.localScan));
    fake.caller->Type(c.remote);
    if (c.localScan) fake.console.Extended(static_cast<uint8_t>(c.localScan));
    int selection = 2;
    std::string key = scrawlx::BarKey(door, selection, 2);
    EXPECT_EQ(selection, c.after);
    // A local extended key comes back as two characters, a zero and the scan code. The braces
    // build the string from both; a C string would end at the zero.
    std::string local{'\0', static_cast<char>(c.localScan)};
    EXPECT_EQ(key, c.localScan ? local : c.returned);
    // An arrow gives back just its escape, yet the rest of the sequence must be used up too, or
    // "[A" would be taken for the next keys.
    EXPECT_EQ(fake.caller->inbound, "");
  }
}

TEST_F(WallDoorTest, WallLinesAreColouredWordByWord) {
  // Each word is followed by one blank, and the colours go by position in that: the first
  // character bright, the second green, the third and fourth dark. So in "one " the e and the
  // blank are dark, while in "a " the blank is the green second character.
  const std::string bright = "\x1B[0;1;32m", green = "\x1B[0;32m", dark = "\x1B[1;30m";
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"   ", ""},
      {"a", bright + "a" + green + " "},
      {"ab", bright + "a" + green + "b" + dark + " "},
      {"  one   two ", bright + "o" + green + "n" + dark + "e " + bright + "t" + green + "w" + dark + "o "},
      {"\xC4 x", bright + "\xC4" + green + " " + bright + "x" + green + " "},
  };
  for (const auto& [line, coloured] : cases) EXPECT_EQ(scrawlx::ColourWallLine(line), coloured) << line;
  // At most 80 words are taken.
  std::string many;
  for (int i = 0; i < 85; ++i) many += "w ";
  std::string shown = scrawlx::ColourWallLine(many);
  size_t words = 0;
  // Each word begins with the bright sequence once, so counting those counts the words.
  for (size_t at = 0; (at = shown.find(bright, at)) != std::string::npos; at += bright.size()) ++words;
  EXPECT_EQ(words, 80u);
}

TEST_F(WallDoorTest, BannersTakeSeventyNineColumns) {
  for (int v = 1; v <= scrawlx::BannerVariants; ++v) {
    std::string banner = scrawlx::Banner(v);
    // Counts the columns the cursor passes, not the bytes: a colour sequence takes none and a
    // cursor-forward one as many as its number says.
    int columns = 0;
    for (size_t i = 0; i < banner.size(); ++i) {
      if (banner[i] != '\x1B') {
        ++columns;
        continue;
      }
      size_t end = banner.find_first_of("mC", i);
      // The number lies between the two bytes ESC [ and the final C: in ESC [12C the C is at 4,
      // and 4 - 0 - 2 = 2 digits give 12 columns.
      if (banner[end] == 'C') columns += std::stoi(banner.substr(i + 2, end - i - 2));
      i = end;
    }
    EXPECT_EQ(columns, 79) << "variant " << v;
    // One colour for each variant, indexed by v - 1, so a further variant needs an entry here or
    // the lookup runs past the array.
    const char* tone[] = {"\x1B[1;37m", "\x1B[1;32m", "\x1B[1;36m", "\x1B[1;35m"};
    EXPECT_NE(banner.find(tone[v - 1]), std::string::npos) << "variant " << v;
  }
}

TEST_F(WallDoorTest, PostsLoseControlBytesBeforeTheyAreTestedForEmpty) {
  // The order shows in " \x01 \x02 ": without its control bytes it is all blanks and trims to
  // nothing. Trimmed first, it would keep the blank between the two and pass for a post.
  const std::pair<std::string, std::string> cases[] = {
      {"HELLO There", "hello there"},
      {"   padded   ", "padded"},
      {"", ""},
      {"      ", ""},
      {"\x07\x0C\x16\x1B\x7F", ""},
      {" \x01 \x02 ", ""},
      {"ring\x07 the\x0C bell\x16\x01", "ring the bell"},
      {"\xC4\xCD\xB0 ART \xDB", "\xC4\xCD\xB0 art \xDB"},
  };
  for (const auto& [typed, stored] : cases) EXPECT_EQ(scrawlx::CleanPost(typed), stored);
  // Only the single control bytes go, so an escape sequence leaves its printable rest, "[2J".
  // Letter case is kept here, unlike in CleanPost.
  EXPECT_EQ(scrawlx::WithoutControlBytes("A\x1B[2J\x7F\xF0 B"), "A[2J\xF0 B");
}

// A full wall of long lines, a post, and "nah": the caller's keys come in
// batches, each while the door waits; `marks` holds how many writes had
// reached the caller when each batch came.
TEST_F(WallDoorTest, TheWallAndItsRedrawAfterAPostReachTheCallerInAFewWrites) {
  std::string wall;
  for (int i = 1; i <= 17; ++i)
    wall += "line " + std::to_string(i) + " of many short words a b c d e f g h i j k l m n o p q r s t\r\n";
  dir.Write("SCRAWLX.DAT", wall);
  std::vector<size_t> marks;
  // The callback runs after typeAt has returned, so it holds its own copy of the keys. The mark is
  // taken before they are typed, so writes below it cannot be replies to them.
  auto typeAt = [&](int64_t tick, std::string keys) {
    fake.system.After(tick, [this, &marks, keys] {
      marks.push_back(fake.caller->writes.size());
      fake.caller->Type(keys);
    });
  };
  typeAt(5, " \r");       // yah
  typeAt(10, "hello\r");  // typed ahead: the door takes the keys one by one
  typeAt(15, "\r");       // nah
  OutputOf(door).Emulation.Encoding = doorkit::CallerEncoding::Cp437;  // no question about it first
  scrawlx::AdmitCaller(app, door);
  scrawlx::WallDialogue(app, door);
  // The marks are used as indexes below, so all three batches must have come.
  ASSERT_EQ(marks.size(), 3u);
  const auto& writes = fake.caller->writes;
  std::string first;
  for (size_t i = 0; i < marks[0]; ++i) first += writes[i].Bytes;
  // This much output cannot fit in a single 4,096-byte write, so the limit on writes that follows
  // tests real batching.
  EXPECT_GT(first.size(), 4096u) << "more than one write's worth";
  EXPECT_LE(marks[0], 6u) << "admission and the wall";
  // Each echo goes out by itself before the next key is taken.
  ASSERT_GE(marks[2], marks[1] + 5);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(writes[marks[1] + i].Bytes, std::string(1, "hello"[i])) << i;
  std::string redraw;
  // From the last echo to the third batch lies the reply to the Enter that sent the post, the wall
  // drawn again included.
  for (size_t i = marks[1] + 5; i < marks[2]; ++i) redraw += writes[i].Bytes;
  EXPECT_LE(marks[2] - (marks[1] + 5), 6u) << "the wall drawn again";
  EXPECT_NE(redraw.find("\x1B[2J"), std::string::npos);
  EXPECT_TRUE(redraw.ends_with(" nah ")) << "up to the bar, which waits";
}

// Byte 25 is an arrow glyph to an ANSI terminal and the start of a
// repeat to an AVATAR one: the sysop's screen shows what the caller's does.
TEST_F(WallDoorTest, TheLocalScreenShowsAnsiArtAsTheCallersTerminalDoes) {
  const std::string art = "art\x19\x1B[31mafter";
  struct Case {
    const char* graphics;
    std::string row;
    uint8_t attr;  // of column 5
  };
  // Column 5 is the first one after the art and the arrow. For ANSI it is the a of "after", in
  // red. For AVATAR the escape and the "[" are used up as character and count, so no colour
  // changes, and 77 of the 91 copies fill the row.
  const Case cases[] = {
      {"1", "art\x19" "after", 0x04},                   // the glyph, then red text
      {"2", "art" + std::string(77, '\x1B'), 0x03},  // Escape repeated 91 ("[") times
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.graphics);
    // Each case gets a screen and a door of its own, so nothing from the other emulation is left
    // on row 1; only the app's setup is shared.
    fakes::FakePlatform local;
    doorkit::Door caller{local.Os()};
    app.Setup.GraphicsText = c.graphics;
    app.Settings = scrawlx::FillDoorCall(app.Setup);
    doorkit::DoorOpen(caller, app.Settings, app.Port.PortMode, app.Port.FlowControl, app.Port.IrqLine);
    doorkit::DoorSend(caller, art);
    EXPECT_EQ(local.Row(1).substr(0, c.row.size()), c.row);
    EXPECT_EQ(local.AttrAt(1, 5), c.attr);
  }
}

}  // namespace
