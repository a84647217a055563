/*
 * Drives the local screen's output functions against an in-memory video buffer and checks the
 * cells, attributes and cursor they leave. The fixture joins the screen to the fake's buffer and
 * starts it with a 24-row window, so row 25 lies outside what scrolls. Tests place the cursor,
 * call one operation, then read rows back through the fake. Rows and columns count from 1.
 */
#include "doorkit/output/local_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "doorkit/output/interpreter.h"
#include "fakes/fake_platform.h"

namespace {

using doorkit::LocalScreen;

class LocalScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::VideoReset(fake.video);
    screen.Video = &fake.video;
    doorkit::LocalScreenInit(screen, term, 24);
  }
  void Put(const std::string& text) {
    for (char c : text) doorkit::LocalPutChar(screen, static_cast<uint8_t>(c));
  }
  // Row and column are written directly, so CellOffset must be recomputed before the next write.
  void MoveTo(int row, int col) {
    screen.CursorRow = row;
    screen.CursorCol = col;
    doorkit::LocalCellOffset(screen);
  }
  // A row is 160 bytes, two per cell, so row 24, column 41 expects 23 * 160 + 40 * 2 = 3760.
  void ExpectCursor(int row, int col) {
    EXPECT_EQ(screen.CursorRow, row);
    EXPECT_EQ(screen.CursorCol, col);
    EXPECT_EQ(screen.CellOffset, (row - 1) * 160 + (col - 1) * 2);
  }

  fakes::FakePlatform fake;
  LocalScreen screen;
  doorkit::Interpreter term;
};

TEST_F(LocalScreenTest, WritingTheLastCellOfTheWindowScrollsAtOnce) {
  fake.video.Bytes[24 * 160] = 'S';  // row 25 belongs to the status line
  MoveTo(24, 1);
  Put(std::string(80, 'x'));
  EXPECT_EQ(fake.Row(23), std::string(80, 'x'));
  EXPECT_EQ(fake.Row(24), std::string(80, ' '));
  EXPECT_EQ(fake.Row(25)[0], 'S');
  ExpectCursor(24, 1);
}

TEST_F(LocalScreenTest, LineFeedOnTheBottomRowBlanksInTheCurrentAttribute) {
  MoveTo(24, 5);
  screen.Attribute = 0x1E;
  doorkit::LocalLineFeed(screen);
  ExpectCursor(24, 5);
  EXPECT_EQ(fake.AttrAt(24, 1), 0x1E);
  EXPECT_EQ(fake.AttrAt(25, 1), 7);
}

TEST_F(LocalScreenTest, BackspaceErasesButStopsAtTheLeftEdge) {
  Put("ab");
  doorkit::LocalBackspace(screen);
  ExpectCursor(1, 2);
  EXPECT_EQ(fake.Row(1).substr(0, 2), "a ");
  MoveTo(3, 1);
  doorkit::LocalBackspace(screen);
  ExpectCursor(3, 1);
}

// The next multiple of 8 past the cursor, so 8 itself moves on to 16; column 80 is the limit.
TEST_F(LocalScreenTest, TabStops) {
  struct Case { int from, to; };
  for (Case c : {Case{1, 8}, Case{7, 8}, Case{8, 16}, Case{78, 80}, Case{80, 80}}) {
    MoveTo(2, c.from);
    doorkit::LocalTab(screen);
    EXPECT_EQ(screen.CursorCol, c.to) << "from " << c.from;
  }
}

TEST_F(LocalScreenTest, InsertModeShiftsTheRowAndLosesItsLastCell) {
  std::string row;
  for (int i = 0; i < 80; ++i) row.push_back(static_cast<char>('A' + i % 26));
  MoveTo(5, 1);
  Put(row.substr(0, 79));
  // Poked straight into the buffer, since typing an 80th character would move the cursor off the
  // row. The '#' is the cell the insert must push out.
  fake.video.Bytes[4 * 160 + 79 * 2] = '#';
  MoveTo(5, 1);
  screen.InsertMode = true;
  Put("X");
  EXPECT_EQ(fake.Row(5), "X" + row.substr(0, 79));
}

// Each case breaks one bound or puts two in the wrong order. The result is all 25 rows, not the
// 24-row window set at the start.
TEST_F(LocalScreenTest, ImpossibleWindowsLeaveTheWholeScreen) {
  struct Case { int l, t, r, b; };
  for (Case c : {Case{1, 1, 80, 26}, Case{10, 5, 9, 20}, Case{1, 9, 80, 8}, Case{1, 1, 81, 25},
                 Case{0, 1, 80, 25}}) {
    doorkit::LocalSetWindow(screen, c.l, c.t, c.r, c.b);
    EXPECT_EQ(screen.WindowLeft, 1);
    EXPECT_EQ(screen.WindowTop, 1);
    EXPECT_EQ(screen.WindowRight, 80);
    EXPECT_EQ(screen.WindowBottom, 25);
    ExpectCursor(1, 1);
  }
  doorkit::LocalSetWindow(screen, 10, 5, 30, 9);
  ExpectCursor(5, 10);
  EXPECT_EQ(screen.SavedRow, 5);
  EXPECT_EQ(screen.SavedCol, 10);
}

TEST_F(LocalScreenTest, RepeatOf200ScrollsTwiceAndNeverTouchesTheStatusRow) {
  fake.video.Bytes[24 * 160] = 'S';
  MoveTo(24, 1);
  // 80 fill row 24 and scroll, 80 more do the same, and the last 40 leave the cursor in column 41.
  doorkit::LocalRepeatChar(screen, '\r', 200);  // shown as its glyph, not obeyed
  EXPECT_EQ(fake.Row(22), std::string(80, '\r'));
  EXPECT_EQ(fake.Row(23), std::string(80, '\r'));
  EXPECT_EQ(fake.Row(24), std::string(40, '\r') + std::string(40, ' '));
  EXPECT_EQ(fake.Row(25)[0], 'S');
  ExpectCursor(24, 41);
}

TEST_F(LocalScreenTest, FillAreaStopsShortOfTheClampedFarCorner) {
  MoveTo(1, 1);
  // Two rows by three columns from the cursor, which stays put: row 3 and column 4 remain blank.
  doorkit::LocalFillArea(screen, '*', 0x4F, 2, 3);
  EXPECT_EQ(fake.Row(1).substr(0, 4), "*** ");
  EXPECT_EQ(fake.Row(2).substr(0, 4), "*** ");
  EXPECT_EQ(fake.Row(3).substr(0, 4), "    ");
  EXPECT_EQ(fake.AttrAt(2, 3), 0x4F);
  ExpectCursor(1, 1);
}

TEST_F(LocalScreenTest, DeleteCharClosesTheGap) {
  Put("abcdef");
  MoveTo(1, 2);
  doorkit::LocalDeleteChar(screen);
  EXPECT_EQ(fake.Row(1).substr(0, 6), "acdef ");
  ExpectCursor(1, 2);
}

}  // namespace
