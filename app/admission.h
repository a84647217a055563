#pragma once
// Opening the call: the caller's stream, DoorOpen, the status bar and its
// clock, and the two kinds of caller turned away before the wall.
#include <string>
#include <string_view>

#include "app/app.h"
#include "doorkit/door.h"

namespace scrawlx {

inline constexpr std::string_view BadUsersFileName = "BADUSERS.TXT";

// Opens the stream the switches or the drop file name; one that cannot be
// opened ends the program with a start-up error naming it, as does a local
// call without a console.
void OpenCallerStream(App& app, doorkit::Door& door);

// Opens the call and returns once the caller is admitted; a caller without
// ANSI, named in BADUSERS.TXT or on a screen smaller than the wall's is
// shown why, and the call ends.
void AdmitCaller(App& app, doorkit::Door& door);

// The wall's screen: 80 x 24, or more of either (the wall then stays at
// the top left).
inline constexpr int WallColumns = 80, WallRows = 24;
bool ScreenFitsWall(const doorkit::Door& door);
// "Needs 80x24, yours is 40x20": a line that fits any screen the kit takes.
std::string TooSmallText(const doorkit::Door& door);
// Says the caller's screen is too small for the wall, waits for a key
// where `waitForKey`, and hands the caller back (status 0, the call log's
// end=quit with the size).
[[noreturn]] void HandBackTooSmall(App& app, doorkit::Door& door, bool waitForKey);

// Whether a line of BADUSERS.TXT names `userName` (letter case, CP437's
// letters included, and blanks around either side do not count; a line is
// read in UTF-8 or CP437 as the wall's lines are).
bool IsBarred(std::string_view userName);

// "<< Press Any Key >>" on row 23, one key, then the prompt wiped.
void PressAnyKey(doorkit::Door& door);

}  // namespace scrawlx
