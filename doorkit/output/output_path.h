#pragma once
// Every byte the door shows leaves through DoorSend: to the caller, through
// the local interpreter onto the local screen, then a status-line tick.
// Around it, the control sequences for the caller's terminal kind.
#include <cstdint>
#include <string>
#include <string_view>

#include "doorkit/output/door_output.h"
#include "doorkit/output/terminal_codes.h"

namespace doorkit {

// Sends text to the caller and the local screen, then ticks the status line.
void DoorSend(DoorOutput& door, std::string_view text);
// Sends text and a line end in one send.
void DoorSendLine(DoorOutput& door, std::string_view text);
// Sends `count` line ends (none for 0 or less).
void DoorNewLines(DoorOutput& door, int count);
// Erases `count` characters left of the cursor (none for 0 or less).
void DoorRubout(DoorOutput& door, int count);
// Clears the caller's and the local screen and redraws the status line.
void DoorClearScreen(DoorOutput& door);
// Resets the colour to light grey on black (nothing for plain text).
void DoorResetColour(DoorOutput& door);
// Moves the caller's cursor to row, column (plain text: down and along only).
void DoorGotoXY(DoorOutput& door, int row, int column);
// Moves the caller's cursor `count` columns right, as the caller's terminal moves.
void DoorCursorForward(DoorOutput& door, int count);
// Moves the caller's cursor `count` columns left, as the caller's terminal moves.
void DoorCursorBack(DoorOutput& door, int count);
// Changes the colour to foreground on background; sends only what changes.
void DoorColour(DoorOutput& door, int foreground, int background);
// Returns n in decimal, "-" before a negative one.
std::string NumText(int16_t n);
// Sets the caller's terminal kind.
void DoorSetEmulation(DoorOutput& door, TerminalKind kind);

// Hands what was sent so far to the caller's stream now: sends are gathered
// into few writes. The kit flushes before every wait, hang-up and close; a
// door flushes before long work of its own.
void DoorFlush(DoorOutput& door);

}  // namespace doorkit
