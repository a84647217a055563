#include "doorkit/call/clock_count.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/text_number.h"
#include "platform/system.h"

namespace doorkit {
namespace {

int32_t GrantedMinutes(const Door& door) { return TextNumber(door.Settings.Text(TextId::MinutesText)); }

// In 64 bits: a grant of millions of minutes is a long call, not an
// overflow that ends it at once.
int64_t BudgetFor(int32_t elapsed, int32_t minutes) {
  return static_cast<int64_t>(elapsed) + static_cast<int64_t>(minutes) * TicksPerMinute - 18;
}

int32_t Clamped(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

void ClockStart(Door& door) {
  CallClock& clock = CallOf(door).Clock;
  clock.StartTicks = door.Os.Sys.BiosTicks();
  clock.LastTicks = clock.StartTicks;
  clock.BudgetTicks = BudgetFor(0, GrantedMinutes(door));
}

int32_t ClockElapsed(Door& door) {
  CallClock& clock = CallOf(door).Clock;
  int32_t now = door.Os.Sys.BiosTicks();
  // The count only goes back when it wraps at midnight. A negative elapsed
  // count alone is no midnight: the sysop's extra minute makes one early on.
  if (now < clock.LastTicks) clock.MidnightTicks += ClockDayTicks;
  clock.LastTicks = now;
  return now + clock.MidnightTicks - clock.StartTicks;
}

int32_t RunningTicks(Door& door) { return ClockElapsed(door) + CallOf(door).Clock.StartTicks; }

int32_t SecondsLeft(Door& door) { return SecondsLeftAt(door, ClockElapsed(door)); }

int32_t SecondsLeftAt(const Door& door, int32_t elapsed) {
  int64_t ticks = CallOf(door).Clock.BudgetTicks - elapsed;
  return Clamped(std::llround(static_cast<double>(ticks) * 10.0 / 182.0));
}

int ClockMinutesLeft(Door& door) {
  return Clamped(static_cast<int64_t>(GrantedMinutes(door)) - ClockElapsed(door) / TicksPerMinute);
}

void ClockGrant(Door& door, int minutes) { CallOf(door).Clock.BudgetTicks = BudgetFor(ClockElapsed(door), minutes); }

void ClockAdjust(Door& door, int32_t ticks) { CallOf(door).Clock.StartTicks -= ticks; }

int32_t TicksSince(Door& door, int32_t start) {
  return (door.Os.Sys.BiosTicks() - start + platform::TicksPerDay) % platform::TicksPerDay;
}

}  // namespace doorkit
