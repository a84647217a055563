/*
 * Scrolls and cell access on a text screen of 25 rows by 80 columns, two bytes a cell, are checked
 * against results worked out separately. Plain scrolls are compared cell by cell with a model
 * built from the screen before the scroll. Deferred scrolls are compared with the same operations
 * done at once on a second screen, after settling. Scroll rectangles count from 0 and include both
 * edges, while VideoCells counts rows and columns from 1.
 */
#include "platform/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using platform::VideoCols;
using platform::VideoRows;

// Every cell a character and an attribute of its own place.
platform::VideoMemory Numbered() {
  platform::VideoMemory video;
  for (int r = 0; r < VideoRows; ++r)
    for (int c = 0; c < VideoCols; ++c) {
      // The sum wraps at 256, so row 24, column 79 holds 319 - 256 = 63. Characters therefore
      // repeat over the screen, but not within a row, and the attribute holds the row, so each
      // pair of bytes still names one cell.
      video.Bytes[(r * VideoCols + c) * 2] = static_cast<uint8_t>(r * 10 + c);
      video.Bytes[(r * VideoCols + c) * 2 + 1] = static_cast<uint8_t>(r);
    }
  return video;
}

TEST(Video, ScrollMovesTheRectangleOnlyAndBlanksWhatItLeaves) {
  struct Case {
    bool up;
    int lines, top, left, bottom, right;
  } cases[] = {
      {true, 1, 2, 3, 6, 8},    {false, 1, 2, 3, 6, 8},    {true, 2, 2, 3, 6, 8},
      {false, 3, 2, 3, 6, 8},   {true, 0, 2, 3, 6, 8},     {false, 0, 2, 3, 6, 8},
      {true, 9, 2, 3, 6, 8},    {false, -1, 2, 3, 6, 8},   {true, 1, 20, 70, 30, 90},
      {false, 2, -5, -5, 3, 2}, {true, 1, 0, 0, 24, 79},   {false, 1, 4, 4, 4, 4},
      {false, 2, 3, 0, 9, 79},  {true, 3, 5, -2, 12, 85},  {false, 1, 0, 0, 24, 79},
  };
  const platform::VideoMemory before = Numbered();
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (k.up ? "up " : "down ") << k.lines << " of " << k.top << ","
                                    << k.left << "-" << k.bottom << "," << k.right);
    // Each case starts from the untouched screen, and `before` stays as the source for the
    // expected cells.
    platform::VideoMemory video = before;
    if (k.up)
      platform::VideoScrollUp(video, k.lines, 0x1E, k.top, k.left, k.bottom, k.right);
    else
      platform::VideoScrollDown(video, k.lines, 0x1E, k.top, k.left, k.bottom, k.right);
    // Edges off the screen are pulled in to it: 20,70-30,90 becomes rows 20 to 24 and columns 70
    // to 79.
    int top = std::clamp(k.top, 0, VideoRows - 1), bottom = std::clamp(k.bottom, 0, VideoRows - 1);
    int left = std::clamp(k.left, 0, VideoCols - 1), right = std::clamp(k.right, 0, VideoCols - 1);
    int height = bottom - top + 1;
    // A count of zero, below zero or above the height blanks the whole rectangle: rows 2 to 6 make
    // a height of 5, so 0, -1 and 9 all count as 5.
    int lines = k.lines <= 0 || k.lines > height ? height : k.lines;
    for (int r = 0; r < VideoRows; ++r)
      for (int c = 0; c < VideoCols; ++c) {
        int at = (r * VideoCols + c) * 2;
        bool inside = r >= top && r <= bottom && c >= left && c <= right;
        // The row whose cells should now be at r. Scrolling rows 2 to 6 up by 2, row 2 gets row 4,
        // while row 5 would need row 7, below the rectangle, and must be blank.
        int from = k.up ? r + lines : r - lines;
        if (!inside) {
          ASSERT_EQ(video.Bytes[at], before.Bytes[at]) << r << "," << c;
          ASSERT_EQ(video.Bytes[at + 1], before.Bytes[at + 1]) << r << "," << c;
        } else if (from < top || from > bottom) {
          ASSERT_EQ(video.Bytes[at], ' ') << r << "," << c;
          ASSERT_EQ(video.Bytes[at + 1], 0x1E) << r << "," << c;
        } else {
          int src = (from * VideoCols + c) * 2;
          ASSERT_EQ(video.Bytes[at], before.Bytes[src]) << r << "," << c;
          ASSERT_EQ(video.Bytes[at + 1], before.Bytes[src + 1]) << r << "," << c;
        }
      }
  }
}

// Deferred scrolls turn a ring of rows; once settled, the cells must be
// those that scrolling each time leaves, whatever scrolls, cell writes and
// other rectangles come between.
TEST(Video, DeferredScrollsSettleToTheScreenThatScrollingEachTimeLeaves) {
  struct Op {
    bool up;
    int lines, top, left, bottom, right;
  };
  const std::vector<std::vector<Op>> cases = {
      {{true, 1, 0, 0, 24, 79}, {true, 1, 0, 0, 24, 79}, {true, 3, 0, 0, 24, 79}},
      {{true, 1, 0, 0, 23, 79}, {false, 2, 0, 0, 23, 79}, {true, 5, 0, 0, 23, 79}},
      {{true, 2, 0, 0, 24, 79}, {true, 1, 0, 0, 20, 79}, {true, 1, 0, 0, 24, 79}},
      {{true, 1, 0, 0, 24, 79}, {true, 1, 3, 0, 9, 79}, {true, 1, 0, 0, 24, 79}},
      {{true, 4, 0, 0, 24, 79}, {false, 1, 2, 5, 10, 40}, {true, 0, 0, 0, 24, 79}, {true, 1, 0, 0, 24, 79}},
      {{true, 24, 0, 0, 24, 79}, {true, 25, 0, 0, 24, 79}, {false, 1, 0, 0, 24, 79}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "sequence " << i);
    platform::VideoMemory direct = Numbered(), deferred = Numbered();
    // Only this screen defers; the two start with equal cells, so a difference at the end comes
    // from the deferring.
    platform::VideoDeferScrolls(deferred);
    uint8_t mark = 0xA0;
    for (const Op& k : cases[i]) {
      for (platform::VideoMemory* video : {&direct, &deferred}) {
        if (k.up)
          platform::VideoScrollUp(*video, k.lines, 0x1E, k.top, k.left, k.bottom, k.right);
        else
          platform::VideoScrollDown(*video, k.lines, 0x1E, k.top, k.left, k.bottom, k.right);
        // Writes between scrolls must land in the row as the caller counts it, even while the rows
        // are turned, and then move with later scrolls. Both edges of the screen are among the
        // rows written.
        for (int row : {1, 7, 24, 25}) platform::VideoCells(*video, row, row * 3, 1).Cells[0] = mark;
      }
      // A new mark for each step tells a cell written now from one left by an earlier step.
      ++mark;
    }
    // The bytes may be compared only after this call, since until then the rows can lie in turned
    // order.
    platform::VideoSettle(deferred);
    EXPECT_EQ(deferred.Bytes, direct.Bytes);
  }
}

TEST(Video, CellsAreCutToTheirRowAndTheScreen) {
  // A span keeps only its part on the screen. Ten cells from row 2, column 78 are cut to three,
  // the first at 80 + 77 = 157. Five from column -2 reach column 2, which leaves two; three from
  // there end at column 0, which leaves none.
  struct Case {
    int row, col, count;
    int firstCell, cells;  // offset of the span's first cell, cells in it
  } cases[] = {
      {1, 1, 80, 0, 80},   {3, 5, 4, 164, 4},  {2, 78, 10, 157, 3}, {25, 80, 1, 1999, 1},
      {1, -2, 5, 0, 2},    {1, -2, 3, 0, 0},   {0, 1, 10, 0, 0},    {26, 1, 10, 0, 0},
      {4, 81, 5, 0, 0},    {4, 3, 0, 0, 0},    {4, 3, -2, 0, 0},
  };
  platform::VideoMemory video;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.count << " at " << k.row << "," << k.col);
    const platform::CellSpan span = platform::VideoCells(video, k.row, k.col, k.count);
    EXPECT_EQ(span.Count, k.cells);
    // An empty span is held to its count alone; the 0 given as its offset is not compared.
    if (k.cells > 0) {
      EXPECT_EQ(span.Cells - video.Bytes.data(), k.firstCell * 2);
    }
  }
}

}  // namespace
