#pragma once
// Opening the call: the caller's stream, DoorOpen, the status bar and its
// clock, and the two kinds of caller turned away before the wall.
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
// ANSI or named in BADUSERS.TXT is shown why, and the call ends.
void AdmitCaller(App& app, doorkit::Door& door);

// Whether a line of BADUSERS.TXT names `userName` (letter case, CP437's
// letters included, and blanks around either side do not count; a line is
// read in UTF-8 or CP437 as the wall's lines are).
bool IsBarred(std::string_view userName);

// "<< Press Any Key >>" on row 23, one key, then the prompt wiped.
void PressAnyKey(doorkit::Door& door);

}  // namespace scrawlx
