#pragma once
// The call clock: the caller's minutes counted in ticks across midnight.
#include <cstdint>

#include "doorkit/call/door.h"

namespace doorkit {

inline constexpr int32_t TicksPerMinute = 1092;
inline constexpr int32_t ClockDayTicks = 1573032;

void ClockStart(Door& door);
int32_t ClockElapsed(Door& door);
int32_t SecondsLeft(Door& door);
int MinutesLeft(Door& door);
void SetMinutesLeft(Door& door, int minutes);
void ClockPause(Door& door);
void ClockResume(Door& door);
void ClockAdjust(Door& door, int32_t ticks);

}  // namespace doorkit
