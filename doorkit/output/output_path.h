#pragma once
// Every byte the door shows leaves through DoorSend: to the caller, through
// the local interpreter onto the local screen, then a status-line tick.
// Around it, the control sequences for the caller's terminal kind.
#include <cstdint>
#include <string>
#include <string_view>

#include "doorkit/door.h"
#include "doorkit/output/terminal_codes.h"

namespace doorkit {

inline constexpr std::string_view LineEnd = "\r\n";
inline constexpr std::string_view RuboutText = "\b \b";
inline constexpr std::string_view FormFeedText = "\f";
inline constexpr std::string_view ResetText = "\x1B[0m";
inline constexpr std::string_view BoldText = "\x1B[1m";
// The clear at ANSI level homes the cursor itself: terminals of today
// clear without moving it, where ANSI.SYS and BBS terminals home.
inline constexpr std::string_view ClearText = "\x1B[0m\x1B[2J\x1B[H";

void DoorSend(Door& door, std::string_view text);
void DoorSendLine(Door& door, std::string_view text);
void DoorNewLines(Door& door, int count);
void DoorRubout(Door& door, int count);
void DoorClearScreen(Door& door);
void DoorResetColour(Door& door);
void DoorGotoXY(Door& door, int row, int column);
void DoorCursorForward(Door& door, int count);
void DoorCursorBack(Door& door, int count);
void DoorColour(Door& door, int foreground, int background);
// The colour in use, for a prompt that draws in colours of its own to put
// back when it is done.
struct SavedColour {
  int Foreground = 7;
  int Background = 0;
};
SavedColour SaveColour(const Door& door);
void RestoreColour(Door& door, SavedColour saved);
std::string NumText(int16_t n);
// Sets the caller's terminal kind: 0 plain text, 1 ANSI, 2 or more AVATAR.
void DoorSetEmulation(Door& door, int level);
// The same by its name.
void DoorSetEmulation(Door& door, TerminalKind kind);

// Hands what was sent so far to the caller's stream now: sends are gathered
// into few writes. The kit flushes before every wait, hang-up and close; a
// door flushes before long work of its own.
void DoorFlush(Door& door);

}  // namespace doorkit
