#pragma once
// The wall shared with other boards through an echo area (--echo): at the
// start of a call the lines other boards wrote since the last call are
// added to the wall, in one store, as "TEXT - (WRITER@BOARD)"; each post
// stored on the wall then goes to the area for the tosser to send on. The
// shared wall never costs the call or the local wall: when the area cannot
// be read or written the caller is told once, on row 23, and standard
// error and the call log say why.
#include <string>

#include "app/app.h"

namespace scrawlx {

// Takes the area's new lines into the wall; the record of what was taken
// is kept beside the wall file (where its links lead) as WALL.echo.
void TakeEchoLines(App& app);

// Sends a post stored on the wall to the area, when the area checked out.
void SendEchoLine(App& app, const std::string& post);

// Row 23's words for a shared wall that cannot be reached, the first time
// they are asked for after it could not be; empty otherwise.
std::string EchoNotice(App& app);

// The board's name for the origin line: --board, else the drop file's,
// else the sysop's.
std::string EchoBoardName(const CallSetup& setup);

}  // namespace scrawlx
