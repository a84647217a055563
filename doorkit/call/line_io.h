#pragma once
// The caller's line and the console keyboard beneath the watchdogs: what
// is sent, a key or byte that waits, and the waits between ticks.
#include <cstdint>
#include <string>
#include <string_view>

#include "doorkit/call/deadlines.h"
#include "doorkit/door.h"

namespace doorkit {

// A local key for the door: an Alt key is left for the watchdog's poll.
bool DoorKeyWaiting(Door& door);
// 1 when a caller byte or a key for the door waits.
int InputReady(Door& door);
void FlushInput(Door& door);
std::string ReadRemoteChar(Door& door);
int CarrierLost(Door& door);
void SetDTR(Door& door, int flag);
void SendRaw(Door& door, std::string_view text);
void SendBoth(Door& door, std::string_view text);
void SendBell(Door& door);
void MissingFileNotice(Door& door);

// Waits until the tick count has changed |n| times, blocking between ticks.
void WaitTicks(Door& door, int n);
// The console keyboard, read without waiting.
bool LocalKeyWaiting(Door& door);
bool AltHeld(Door& door);
// 0 when none, the character code, or minus the scan code of an extended key.
int ReadLocalKey(Door& door);
// Blocks until caller input, a local key, a signal, or the next deadline
// of the call (TicksToDeadline), at most `most` ticks. What was sent to the
// caller goes out first.
void WaitForEvent(Door& door, int32_t most = LongestSleepTicks);

}  // namespace doorkit
