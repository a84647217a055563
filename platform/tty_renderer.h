#pragma once
// Turns the video array into what a terminal must be sent to show it:
// CP437 glyphs as UTF-8, PC attributes as SGR colours, only the cells that
// changed since the last frame, and the cursor where the hardware cursor
// is. It never lets the terminal scroll: autowrap is off while cells are
// written, so even the last cell of row 25 leaves the screen still.
#include <array>
#include <cstdint>
#include <string>

#include "platform/video.h"

namespace platform {

struct TerminalSize {
  int Rows = VideoRows;
  int Cols = VideoCols;
  bool operator==(const TerminalSize&) const = default;
};

// The SGR sequence for a PC attribute byte.
std::string SgrForAttribute(uint8_t attr);

class TtyRenderer {
 public:
  // The bytes that bring the terminal from the last frame to `video`;
  // empty when nothing changed. Only the part of the screen that fits a
  // smaller terminal is drawn, but on one of fewer than 25 rows its last
  // row shows row 25 (the status bar); a change of size repaints it all.
  std::string Frame(const VideoMemory& video, TerminalSize size);
  // The terminal's contents are unknown (after a shell, a resize, a failed
  // write): the next frame repaints everything.
  void Invalidate();
  // The bytes that hand the terminal back in its usual modes: default
  // colours, autowrap on, the cursor shown where the hardware cursor was.
  std::string Leave() const;

 private:
  std::string Cells(const VideoMemory& video, bool full, int rows, int cols);
  void PlaceCursor(const VideoMemory& video, int rows, int cols, std::string& out);

  std::array<uint8_t, VideoBytes> shown_{};
  bool valid_ = false;
  TerminalSize size_;
  int attr_ = -1;           // SGR state of the terminal, -1 unknown
  int cursorRow_ = 0;       // where the terminal's cursor was left, 0 unknown
  int cursorCol_ = 0;
  int cursorShown_ = -1;    // 1 shown, 0 hidden, -1 unknown
  int targetRow_ = 1;       // the hardware cursor at the last frame, on screen
  int targetCol_ = 1;
};

}  // namespace platform
