// A local run (/L) on the sysop's console: the real program in an 80 x 25
// tmux pane, the pane read back through libvterm.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "harness.h"

namespace {

// Palette indexes of the console's SGR colours: bright ones are 8 to 15.
constexpr int Blue = 4, Grey = 7, White = 15, Green = 2, BrightGreen = 10;

std::string ClockNow() {
  std::time_t t = std::time(nullptr);
  char text[8];
  std::strftime(text, sizeof text, "%H:%M", std::localtime(&t));
  return text;
}

TEST(WallLocal, SysopSeesTheWallAndTheStatusBarThenEnterEndsIt) {
  e2e::DoorDir dir;
  dir.Config("DORINFO1.DEF", "Test Sysop");  // no drop file is read locally
  e2e::Tmux tmux;
  const std::string started = ClockNow();
  ASSERT_TRUE(tmux.Start(dir.Path(), std::string(SCRAWLX_BINARY) + " scrawlx.cfg /L"));
  ASSERT_TRUE(tmux.WaitRow(22, "yah  nah"));
  std::string before = ClockNow();
  e2e::Screen s;
  tmux.Capture(s);
  std::string after = ClockNow();

  EXPECT_EQ(s.Row(2).substr(0, 5), " qwyx");
  EXPECT_EQ(e2e::Trim(s.Row(8)), "\xE2\x89\xA1 VACANCY \xE2\x89\xA1");
  EXPECT_EQ(s.Row(8).find("\xE2\x89\xA1"), 33u);
  EXPECT_EQ(s.At(8, 36).Fg, BrightGreen);
  EXPECT_EQ(s.At(8, 37).Fg, Green);
  EXPECT_EQ(s.Row(22).substr(0, 42), " do you wanna post on the wall?  yah  nah ");
  EXPECT_EQ(s.At(22, 39).Bg, Green);

  const std::string bar = s.Row(25);
  EXPECT_EQ(bar.substr(0, 19), " Name: [Test Sysop]");
  std::string clock = s.Row(25).substr(std::string(" Name: [Test Sysop]         │ Scrawlbox Lite v2L │  [Tm: ").size(), 5);
  EXPECT_TRUE(clock == started || clock == before || clock == after) << clock;
  EXPECT_EQ(s.At(25, 31).Glyph, "S") << "the title centred";
  EXPECT_EQ(s.At(25, 31).Fg, White);
  EXPECT_EQ(s.At(25, 75).Glyph, "A");
  EXPECT_EQ(s.At(25, 75).Fg, Grey);
  EXPECT_NE(bar.find("[ANSi]"), std::string::npos);
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(s.At(25, c).Bg, Blue) << "column " << c;

  tmux.Keys("Enter");
  EXPECT_EQ(tmux.ExitStatus(), 0);
  EXPECT_EQ(tmux.ModeBefore(), tmux.ModeAfter()) << "the terminal's mode is restored";
  e2e::Screen end;
  tmux.Capture(end);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(e2e::Trim(end.Row(r)), "") << "row " << r;
}

}  // namespace
