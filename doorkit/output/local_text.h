#pragma once
// Direct local output: text written at the hardware cursor in an attribute
// of its own, never through the terminal interpreter and never to the
// caller. Start-up screens, fatal errors and the door's status bar use it.
// CR and LF move the cursor; every other byte is shown as its glyph.
#include <cstdint>
#include <string_view>

namespace platform {
struct VideoMemory;
}

namespace doorkit {

// Where and in what colour the direct local output writes.
struct LocalText {
  int Attribute = 7;
  int WindowTop = 1;  // rows that a line end past the bottom scrolls
  int WindowBottom = 25;
};

// Blanks the window in the output's attribute and homes the cursor.
void LocalTextClear(platform::VideoMemory& video, const LocalText& out);
// Moves the hardware cursor.
void LocalTextGoto(platform::VideoMemory& video, int row, int col);
// Sets the output's colours.
void LocalTextColour(LocalText& out, int foreground, int background);
// Sets the output's foreground, keeping its background.
void LocalTextForeground(LocalText& out, int foreground);
// Writes text at the hardware cursor and moves it on.
void LocalTextWrite(platform::VideoMemory& video, const LocalText& out, std::string_view text);
// Writes text and a line end.
void LocalTextWriteLine(platform::VideoMemory& video, const LocalText& out, std::string_view text);
// Writes `text` from row `row`, column `col` in the output's attribute, as
// glyphs, without moving the cursor: cells past column 80 are dropped, so
// the last row can be filled to its end without scrolling the screen.
void LocalTextPut(platform::VideoMemory& video, const LocalText& out, int row, int col, std::string_view text);

}  // namespace doorkit
