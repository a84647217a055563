#pragma once
// Direct local output: text written at the hardware cursor in an attribute
// of its own, never through the terminal interpreter and never to the
// caller. Start-up screens, fatal errors and the door's status bar use it.
// CR and LF move the cursor; every other byte is shown as its glyph.
#include <cstdint>
#include <string_view>

#include "platform/video.h"

namespace doorkit {

struct LocalText {
  int Attribute = 7;
  int WindowTop = 1;  // rows that a line end past the bottom scrolls
  int WindowBottom = 25;
};

void LocalTextClear(platform::VideoMemory& video, const LocalText& out);
void LocalTextGoto(platform::VideoMemory& video, int row, int col);
void LocalTextColour(LocalText& out, int foreground, int background);
void LocalTextForeground(LocalText& out, int foreground);
void LocalTextWrite(platform::VideoMemory& video, const LocalText& out, std::string_view text);
void LocalTextWriteLine(platform::VideoMemory& video, const LocalText& out, std::string_view text);
// Writes `text` from row `row`, column `col` in the output's attribute, as
// glyphs, without moving the cursor: cells past column 80 are dropped, so
// the last row can be filled to its end without scrolling the screen.
void LocalTextPut(platform::VideoMemory& video, const LocalText& out, int row, int col, std::string_view text);

}  // namespace doorkit
