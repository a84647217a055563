#pragma once
// The caller's line and the console keyboard beneath the watchdogs: what
// is sent, a key or byte that waits, and the waits between ticks.
#include <cstdint>
#include <string>
#include <string_view>

#include "doorkit/door.h"

namespace doorkit {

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

}  // namespace doorkit
