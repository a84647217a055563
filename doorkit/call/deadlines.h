#pragma once
// How long a wait may sleep: the ticks until the next moment at which
// something the kit watches falls due. An idle door wakes only then, and
// acts in the same tick as a door that looked on every tick would.
#include <cstdint>

#include "doorkit/door.h"

namespace doorkit {

// A wait looks again at least once a minute, whatever is due.
inline constexpr int32_t LongestSleepTicks = 1092;

// Ticks from now (1 or more, at most `most`) until the next deadline of
// the call: a timer's job, the time warning and the time limit, a change
// of the status line's minutes, and midnight, after which they are counted
// again. A carrier that must be asked for is asked on every tick.
int32_t TicksToDeadline(Door& door, int32_t most = LongestSleepTicks);

// The idle seconds of a key wait that began at `reference`, at tick count
// `ticks`: whole units of 18 ticks, carried across midnight.
int32_t IdleSeconds(int32_t ticks, int32_t reference);

// Ticks from now (1 or more, at most `most`) until the idle seconds of a
// wait that began at `reference` first exceed `seconds`.
int32_t TicksToIdleAbove(Door& door, int32_t reference, int32_t seconds, int32_t most);

}  // namespace doorkit
