/*
 * Writes text straight into video memory, in the colour and row window held by a LocalText.
 * Writing text passes through one loop that places cells, wraps at the last column and scrolls,
 * sharing the video's own cursor between calls. The colour functions change only the stored
 * attribute, so they affect later writes and leave cells already shown alone.
 */
#include "doorkit/output/local_text.h"

#include "doorkit/output/local_text_internal.h"
#include "platform/video.h"

namespace doorkit {
namespace {

void LineFeed(platform::VideoMemory& video, const LocalText& out) {
  if (video.CursorRow < out.WindowBottom) {
    video.CursorRow += 1;
  } else {
    // The scroll's corners count from 0 while the window's rows count from 1, hence the
    // subtractions. The cursor stays on its row.
    platform::VideoScrollUp(video, 1, static_cast<uint8_t>(out.Attribute), out.WindowTop - 1, 0,
                            out.WindowBottom - 1, platform::VideoCols - 1);
  }
}

void PutCell(platform::VideoMemory& video, const LocalText& out, int row, int col, char ch) {
  const platform::CellSpan cell = platform::VideoCells(video, row, col, 1);
  if (cell.Count == 0) return;
  cell.Cells[0] = static_cast<uint8_t>(ch);
  cell.Cells[1] = static_cast<uint8_t>(out.Attribute);
}

}  // namespace

void LocalTextClear(platform::VideoMemory& video, const LocalText& out) {
  // A scroll of 0 lines blanks the whole rectangle.
  platform::VideoScrollUp(video, 0, static_cast<uint8_t>(out.Attribute), out.WindowTop - 1, 0,
                          out.WindowBottom - 1, platform::VideoCols - 1);
  video.CursorRow = out.WindowTop;
  video.CursorCol = 1;
}

void LocalTextGoto(platform::VideoMemory& video, int row, int col) {
  platform::VideoSetCursor(video, row - 1, col - 1);
}

// Foreground 14 on background 9 gives 0x10 | 0x0E | 0x80, which is 0x9E.
void LocalTextColour(LocalText& out, int foreground, int background) {
  // A background of 8 to 15 is the same colour with blinking text.
  out.Attribute = ((background & 7) << 4) | (foreground & 0x0F) | (background > 7 ? 0x80 : 0);
}

// The blink bit is set afresh, not kept: 0x9E with foreground 7 becomes 0x17.
void LocalTextForeground(LocalText& out, int foreground) {
  // A foreground above 15 blinks, as 24 is blinking dark grey.
  out.Attribute = (out.Attribute & 0x70) | (foreground & 0x0F) | (foreground > 15 ? 0x80 : 0);
}

void LocalTextWrite(platform::VideoMemory& video, const LocalText& out, std::string_view text) {
  for (char ch : text) {
    if (ch == '\r') {
      video.CursorCol = 1;
    } else if (ch == '\n') {
      LineFeed(video, out);
    } else {
      PutCell(video, out, video.CursorRow, video.CursorCol, ch);
      // The wrap comes as soon as column 80 is filled, so a full bottom row scrolls at once.
      if (++video.CursorCol > platform::VideoCols) {
        video.CursorCol = 1;
        LineFeed(video, out);
      }
    }
  }
}

void LocalTextWriteLine(platform::VideoMemory& video, const LocalText& out, std::string_view text) {
  LocalTextWrite(video, out, text);
  LocalTextWrite(video, out, "\r\n");
}

void LocalTextPut(platform::VideoMemory& video, const LocalText& out, int row, int col, std::string_view text) {
  if (row < 1 || row > platform::VideoRows) return;
  for (char ch : text) {
    if (col > platform::VideoCols) return;
    // Columns left of the screen are skipped but still counted: from column -1, the third byte is
    // the first shown.
    if (col >= 1) PutCell(video, out, row, col, ch);
    ++col;
  }
}

}  // namespace doorkit
