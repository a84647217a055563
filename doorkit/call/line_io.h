#pragma once
// The caller's line and the console keyboard beneath the watchdogs: what
// is sent, a key or byte that waits, and the waits between ticks.
#include <cstdint>
#include <string>
#include <string_view>

#include "doorkit/door.h"

namespace doorkit {

// Drops every key waiting from the caller and the console.
void FlushInput(Door& door);
// Returns the caller's next byte as a text, or the empty text when none waits.
std::string ReadRemoteChar(Door& door);
// Returns 1 when the caller's carrier is gone, else 0.
int CarrierLost(Door& door);
// Raises (1) or drops (0) the line's DTR.
void SetDTR(Door& door, int flag);
// Sends text to the caller alone, not to the local screen.
void SendRaw(Door& door, std::string_view text);
// Sends text to the caller and the local screen, without the status tick.
void SendBoth(Door& door, std::string_view text);
// Sends the bell text (none when DoorSetBell silenced it).
void SendBell(Door& door);
// Shows the missing-file notice and waits its pause.
void MissingFileNotice(Door& door);

// Waits until the tick count has changed |n| times, blocking between ticks.
void WaitTicks(Door& door, int n);

}  // namespace doorkit
