/*
 * Checks DoorBox from two sides: the exact bytes sent to the caller, and the characters and
 * colours left on the fake screen. The tests set the emulation level through At, which also
 * discards earlier output, so a following TakeSent holds only what the box sent. Box arguments run
 * left, top, right, bottom, style, shadow, with both edges inside the frame.
 */
#include "doorkit/output/boxes.h"
#include "doorkit/output/output_parts_internal.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "doorkit/classic.h"
#include "prompts_fixture.h"

namespace {

using promptstest::PromptTest;

class BoxTest : public PromptTest {
 protected:
  void At(int level) {
    OutputOf(door).Emulation.Level = level;
    TakeSent();
  }
};

TEST_F(BoxTest, DoubleFrameAtAnsiByteForByte) {
  At(1);
  doorkit::DoorColour(door, 14, 1);
  TakeSent();
  doorkit::DoorBox(door, 10, 5, 30, 9, 4, 0);
  // The CR LF before each inner row leaves the cursor in column 1, so moving 9 to the right
  // reaches column 10, the left edge. Columns 10 to 30 are 21 cells: two sides and 19 between.
  const std::string inner = "\x1B[9C\xBA" + std::string(19, ' ') + "\xBA\r\n";
  EXPECT_EQ(TakeSent(), "\x1B[5;10H\xC9" + std::string(19, '\xCD') + "\xBB\r\n" + inner + inner +
                            inner + "\x1B[9;10H\xC8" + std::string(19, '\xCD') + "\xBC\r\n");
  // Colour 14 on background 1 is 1 * 16 + 14 = 0x1E.
  EXPECT_EQ(OutputOf(door).Screen.Attribute, 0x1E);
  EXPECT_EQ(fake.Row(7).substr(9, 21), "\xBA" + std::string(19, ' ') + "\xBA");
  EXPECT_EQ(fake.AttrAt(7, 20), 0x1E);
}

TEST_F(BoxTest, StylesPickTheirCorners) {
  At(1);
  // Each string holds top left, horizontal, top right, vertical, bottom left and bottom right. The
  // box is three cells wide, so the first three bytes are its whole top row. Styles 0 and 9 get
  // the frame of style 1.
  const std::pair<int, std::string> cases[] = {
      {2, "\xD5\xCD\xB8\xB3\xD4\xBE"}, {3, "\xD6\xC4\xB7\xBA\xD3\xBD"},
      {4, "\xC9\xCD\xBB\xBA\xC8\xBC"}, {1, "\xDA\xC4\xBF\xB3\xC0\xD9"},
      {0, "\xDA\xC4\xBF\xB3\xC0\xD9"}, {9, "\xDA\xC4\xBF\xB3\xC0\xD9"},
  };
  for (const auto& [style, p] : cases) {
    doorkit::DoorBox(door, 1, 2, 3, 4, style, 0);
    EXPECT_EQ(fake.Row(2).substr(0, 3), p.substr(0, 3)) << style;
    EXPECT_EQ(fake.Row(3).substr(0, 3), (std::string{p[3], ' ', p[3]})) << style;
    EXPECT_EQ(fake.Row(4).substr(0, 3), (std::string{p[4], p[1], p[5]})) << style;
  }
  // From column 1 the inner rows carry no cursor movement.
  EXPECT_EQ(TakeSent().find("\x1B[0C"), std::string::npos);
}

TEST_F(BoxTest, NothingForPlainTextOrAnEmptyFrame) {
  At(0);
  doorkit::DoorBox(door, 10, 5, 30, 9, 4, 1);
  EXPECT_EQ(TakeSent(), "");
  At(1);
  // In turn: left equals right, top equals bottom, left past right, top past bottom. A shadow is
  // asked for as well and must not appear alone.
  for (auto [l, t, r, b] : {std::array{10, 5, 10, 9}, {10, 5, 30, 5}, {30, 5, 10, 9}, {10, 9, 30, 5}})
    doorkit::DoorBox(door, l, t, r, b, 1, 1);
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(BoxTest, TwoRowFrameHasNoInnerRows) {
  At(1);
  doorkit::DoorBox(door, 3, 5, 6, 6, 1, 0);
  EXPECT_EQ(TakeSent(), "\x1B[5;3H\xDA\xC4\xC4\xBF\r\n\x1B[6;3H\xC0\xC4\xC4\xD9\r\n");
}

TEST_F(BoxTest, ShadowCoversTheCellsBesideAndBelow) {
  At(1);
  doorkit::DoorBox(door, 10, 5, 20, 8, 1, 1);
  // The scan goes one column past the box and its shadow on both sides, so a shadow cell too many
  // fails as surely as one missing.
  for (int row = 5; row <= 9; ++row) {
    for (int col = 9; col <= 23; ++col) {
      bool right = row >= 6 && row <= 8 && (col == 21 || col == 22);
      bool below = row == 9 && col >= 12 && col <= 22;
      bool shadow = right || below;
      EXPECT_EQ(fake.Row(row)[col - 1] == '\xDB', shadow) << row << "," << col;
      if (shadow) {
        EXPECT_EQ(fake.AttrAt(row, col), 0x08) << row << "," << col;
      }
    }
  }
  EXPECT_EQ(OutputOf(door).Screen.Attribute, 0x07);
}

TEST_F(BoxTest, ABoxOnTheLastRowScrollsTheWindow) {
  At(1);
  doorkit::DoorGotoXY(door, 1, 1);
  doorkit::DoorSend(door, "top");
  doorkit::DoorBox(door, 1, 23, 5, 24, 1, 0);
  // The CR LF after the bottom border on row 24 scrolls everything up by one: "top" leaves the
  // screen and the border ends on row 23.
  EXPECT_EQ(fake.Row(1).substr(0, 3), "   ");
  EXPECT_EQ(fake.Row(23).substr(0, 5), "\xC0\xC4\xC4\xC4\xD9");
}

}  // namespace
