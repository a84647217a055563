#pragma once
// The sysop's side of a call: whether a console shows the local screen,
// drawing it there at once, the cursor shown on it, and direct local
// output (doorkit/output/local_text.h) on the call's local screen.
#include <string_view>

#include "doorkit/door.h"
#include "doorkit/output/local_text.h"

namespace doorkit {

// Whether the door has a console (a terminal of its own) that shows the
// local screen; a headless call has none.
bool DoorConsolePresent(const Door& door);
// Draws what changed on the local screen to the console now, as before
// the program ends without a call.
void DoorConsoleDraw(Door& door);
// Shows or hides the cursor of the local screen.
void DoorShowCursor(Door& door, bool shown);

// Direct local output on the call's local screen (LocalText): blanks the
// window in the output's attribute and homes the cursor; moves the
// hardware cursor; writes text at the hardware cursor and moves it on;
// writes text and a line end; writes `text` from row `row`, column `col`
// without moving the cursor, cells past column 80 dropped, so the last row
// can be filled to its end without scrolling the screen.
void LocalTextClear(Door& door, const LocalText& out);
void LocalTextGoto(Door& door, int row, int col);
void LocalTextWrite(Door& door, const LocalText& out, std::string_view text);
void LocalTextWriteLine(Door& door, const LocalText& out, std::string_view text);
void LocalTextPut(Door& door, const LocalText& out, int row, int col, std::string_view text);

}  // namespace doorkit
