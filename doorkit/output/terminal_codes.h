#pragma once
// Every cursor movement and colour the kit sends is written here, for the
// caller's terminal kind (the emulation level): a plain-text caller gets
// line ends, backspaces and the characters already on its screen, and no
// colour; an ANSI caller its control sequences; an AVATAR caller AVATAR's
// own codes. Moves count from the local screen's cursor, which follows the
// caller's, and plain-text moves re-send what the local screen shows.
#include <string>
#include <string_view>

#include "doorkit/output/door_output.h"

namespace doorkit {

// The caller's terminal kind, from the emulation level (0, 1, 2 or more).
enum class TerminalKind : int { Plain = 0, Ansi = 1, Avatar = 2 };

// The kind of terminal the door's caller has.
TerminalKind TerminalOf(const DoorOutput& door);
// The text that changes the colour to foreground on background, empty when
// it is already so or the caller has no colour.
std::string ColourCode(const DoorOutput& door, int foreground, int background);
// The text that resets the colour to light grey on black (empty for plain).
std::string ResetCode(const DoorOutput& door);
// The text that moves the cursor to row, column; a plain-text caller's
// cursor moves down and along its row only, and stays for a row above.
std::string GotoCode(const DoorOutput& door, int row, int column);
// The text that moves the cursor `count` columns right (none past column 80).
std::string CursorForwardCode(const DoorOutput& door, int count);
// The text that moves the cursor `count` columns left (none past column 1).
std::string CursorBackCode(const DoorOutput& door, int count);
// The text preceded by the move that centres it on an 80-column row: at
// ANSI and AVATAR from column (80 - length) / 2, plain text one further.
std::string CentreText(const DoorOutput& door, std::string_view text);

}  // namespace doorkit
