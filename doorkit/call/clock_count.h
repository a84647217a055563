#pragma once
// The call clock's count: the caller's minutes counted in ticks across
// midnight, read without the status line's tick.
#include <cstdint>

#include "doorkit/door.h"

namespace doorkit {

inline constexpr int32_t TicksPerMinute = 1092;
inline constexpr int32_t ClockDayTicks = 1573032;

void ClockStart(Door& door);
int32_t ClockElapsed(Door& door);
// The clock's count of ticks that goes on across midnight: the elapsed
// count from the start; timers fall due on it.
int32_t RunningTicks(Door& door);
int32_t SecondsLeft(Door& door);
// The seconds left once the elapsed count has reached `elapsed`.
int32_t SecondsLeftAt(const Door& door, int32_t elapsed);
// The minutes granted less the whole minutes gone.
int ClockMinutesLeft(Door& door);
// Gives the caller `minutes` from now on.
void ClockGrant(Door& door, int minutes);
void ClockAdjust(Door& door, int32_t ticks);
// Ticks since `start` (a tick count of the day), right across midnight,
// when the count wraps.
int32_t TicksSince(Door& door, int32_t start);

}  // namespace doorkit
