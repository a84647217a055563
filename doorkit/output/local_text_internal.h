#pragma once
// Direct local output inside the kit, beside local_text.h: the writes on
// the platform's video memory itself, for the start-up errors shown before
// a Door exists; a door writes through doorkit/call/local_console.h. Not
// installed.
#include <string_view>

#include "doorkit/output/local_text.h"

namespace platform {
struct VideoMemory;
}

namespace doorkit {

// Blanks the window in the output's attribute and homes the cursor.
void LocalTextClear(platform::VideoMemory& video, const LocalText& out);
// Moves the hardware cursor.
void LocalTextGoto(platform::VideoMemory& video, int row, int col);
// Writes text at the hardware cursor and moves it on.
void LocalTextWrite(platform::VideoMemory& video, const LocalText& out, std::string_view text);
// Writes text and a line end.
void LocalTextWriteLine(platform::VideoMemory& video, const LocalText& out, std::string_view text);
// Writes `text` from row `row`, column `col` in the output's attribute, as
// glyphs, without moving the cursor: cells past column 80 are dropped, so
// the last row can be filled to its end without scrolling the screen.
void LocalTextPut(platform::VideoMemory& video, const LocalText& out, int row, int col, std::string_view text);

}  // namespace doorkit
