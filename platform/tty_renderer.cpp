#include "platform/tty_renderer.h"

#include <algorithm>

#include "platform/cp437.h"

namespace platform {
namespace {

// PC colour order (blue first) to ANSI order (red first).
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void MoveTo(int row, int col, std::string& out) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
}

// The video row shown on terminal row `row` (1-based) of a terminal of
// `rows` rows: on one of fewer than 25 rows the last shows row 25, the
// status bar, and the rows above it the top of the screen.
int VideoRowOn(int row, int rows) { return rows < VideoRows && row == rows ? VideoRows : row; }

// The terminal row that shows video row `row`; a row the terminal cannot
// show gives the last row above the status bar.
int TerminalRowOf(int row, int rows) {
  if (rows >= VideoRows) return row;
  if (row == VideoRows) return rows;
  return std::min(row, std::max(1, rows - 1));
}

}  // namespace

std::string SgrForAttribute(uint8_t attr) {
  // Bright foregrounds as 90-97: the palette's bright entries, as the PC's
  // colours 8-15 are, where bold would change the font or leave dark grey
  // black on terminals that do not brighten bold text.
  int fg = ((attr & 0x08) ? 90 : 30) + AnsiColour[attr & 0x07];
  int bg = 40 + AnsiColour[(attr >> 4) & 0x07];
  std::string s = "\x1b[0;" + std::to_string(fg) + ';' + std::to_string(bg);
  if (attr & 0x80) s += ";5";
  return s + 'm';
}

std::string TtyRenderer::Frame(const VideoMemory& video, TerminalSize size) {
  if (size.Rows <= 0 || size.Cols <= 0) size = TerminalSize{};
  bool full = !valid_ || size != size_;
  size_ = size;
  valid_ = true;
  int rows = std::min(size.Rows, VideoRows);
  int cols = std::min(size.Cols, VideoCols);

  std::string cells = Cells(video, full, rows, cols);
  std::string out;
  if (!cells.empty()) {
    if (cursorShown_ != 0) out += "\x1b[?25l";  // no cursor dancing over the cells
    cursorShown_ = 0;
    out += "\x1b[?7l";
    if (full) out += "\x1b[0m\x1b[2J";
    out += cells;
    out += "\x1b[?7h";
  }
  PlaceCursor(video, rows, cols, out);
  return out;
}

void TtyRenderer::Invalidate() {
  valid_ = false;
  attr_ = -1;
  cursorRow_ = cursorCol_ = 0;
  cursorShown_ = -1;
}

std::string TtyRenderer::Cells(const VideoMemory& video, bool full, int rows, int cols) {
  std::string out;
  if (full) attr_ = -1;
  for (int r = 0; r < rows; ++r) {
    int videoRow = VideoRowOn(r + 1, rows) - 1;
    for (int c = 0; c < cols; ++c) {
      size_t at = static_cast<size_t>(videoRow) * VideoCols * 2 + static_cast<size_t>(c) * 2;
      uint8_t ch = video.Bytes[at], attr = video.Bytes[at + 1];
      if (!full && shown_[at] == ch && shown_[at + 1] == attr) continue;
      shown_[at] = ch;
      shown_[at + 1] = attr;
      if (cursorRow_ != r + 1 || cursorCol_ != c + 1) MoveTo(r + 1, c + 1, out);
      if (attr_ != attr) out += SgrForAttribute(attr);
      attr_ = attr;
      AppendCp437AsUtf8(ch, out);
      cursorRow_ = r + 1;
      // Without autowrap the cursor stays on the last column.
      cursorCol_ = c + 1 < cols ? c + 2 : 0;
    }
  }
  return out;
}

void TtyRenderer::PlaceCursor(const VideoMemory& video, int rows, int cols, std::string& out) {
  targetRow_ = TerminalRowOf(std::clamp(video.CursorRow, 1, VideoRows), rows);
  targetCol_ = std::clamp(video.CursorCol, 1, cols);
  if (!video.CursorVisible) {
    if (cursorShown_ != 0) out += "\x1b[?25l";
    cursorShown_ = 0;
    return;
  }
  if (cursorRow_ != targetRow_ || cursorCol_ != targetCol_) MoveTo(targetRow_, targetCol_, out);
  cursorRow_ = targetRow_;
  cursorCol_ = targetCol_;
  if (cursorShown_ != 1) out += "\x1b[?25h";
  cursorShown_ = 1;
}

std::string TtyRenderer::Leave() const {
  std::string out = "\x1b[0m\x1b[?7h";
  MoveTo(targetRow_, targetCol_, out);
  return out + "\x1b[?25h";
}

}  // namespace platform
