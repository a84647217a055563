#pragma once
// The watchdogs that hand a caller back to the board: carrier loss,
// inactivity, the time limit, and the sysop's Alt keys.
#include <cstdint>

#include "doorkit/door.h"

namespace doorkit {

void WatchdogPoll(Door& door);
void DoorWaitInput(Door& door);
void ResetInactivity(Door& door);
void SetInactivityLimit(Door& door, int minutes);
void HangUp(Door& door);
[[noreturn]] void NoCarrierExit(Door& door);
[[noreturn]] void TimeLimitExit(Door& door);
void TimeWarning(Door& door, int32_t secondsLeft);

}  // namespace doorkit
