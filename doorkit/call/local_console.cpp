/*
 * Passes each call on to the door's console or to the video array it keeps in door.Os.Video, so
 * that code holding just a Door can reach both. The shown flag of the cursor is a field of that
 * array, not a call to the console.
 */
#include "doorkit/call/local_console.h"

#include "doorkit/output/local_text_internal.h"
#include "platform/console.h"
#include "platform/video.h"

namespace doorkit {

bool DoorConsolePresent(const Door& door) { return door.Os.Local.Present(); }
void DoorConsoleDraw(Door& door) { door.Os.Local.Draw(door.Os.Video); }
void DoorShowCursor(Door& door, bool shown) { door.Os.Video.CursorVisible = shown; }

// Passing the video array instead of the door picks the overload from the output part, so these
// functions do not call themselves.
void LocalTextClear(Door& door, const LocalText& out) { LocalTextClear(door.Os.Video, out); }
void LocalTextGoto(Door& door, int row, int col) { LocalTextGoto(door.Os.Video, row, col); }
void LocalTextWrite(Door& door, const LocalText& out, std::string_view text) {
  LocalTextWrite(door.Os.Video, out, text);
}
void LocalTextWriteLine(Door& door, const LocalText& out, std::string_view text) {
  LocalTextWriteLine(door.Os.Video, out, text);
}
void LocalTextPut(Door& door, const LocalText& out, int row, int col, std::string_view text) {
  LocalTextPut(door.Os.Video, out, row, col, text);
}

}  // namespace doorkit
