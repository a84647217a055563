#include "doorkit/call/deadlines.h"

#include <algorithm>

#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/clock_count.h"
#include "platform/serial.h"
#include "platform/system.h"

namespace doorkit {
namespace {

int Number(const Door& door, NumberId id) { return door.Settings.Number(id); }

// The first of 1 .. span ticks from now at which `due` holds, for a `due`
// that once true stays true; span when none is. What is due already is no
// reason to wake: whoever checks it does so before the wait.
int32_t FirstDue(int32_t span, const auto& due) {
  if (span <= 1 || due(0) || !due(span)) return span;
  int32_t early = 0, late = span;  // not due at `early`, due at `late`
  while (late - early > 1) {
    int32_t mid = early + (late - early) / 2;
    (due(mid) ? late : early) = mid;
  }
  return late;
}

// No sleep runs past midnight: the counts start again there.
int32_t SpanToMidnight(Door& door, int32_t most) {
  return std::clamp(platform::TicksPerDay - door.Os.Sys.BiosTicks(), 1, std::max(most, 1));
}

int32_t TicksToTimer(Door& door, int32_t span) {
  if (CallOf(door).Call.TimersRunning) return span;  // a job's own waits run no timers
  int32_t running = RunningTicks(door);
  for (const DoorTimer& timer : CallOf(door).Timers) {
    int32_t ticks = timer.DueTicks - running;
    if (ticks >= 1) span = std::min(span, ticks);
  }
  return span;
}

// The time limit, the time warning and the status line's minutes, all
// told by the seconds left.
int32_t TicksToClockChange(Door& door, int32_t span) {
  const int32_t elapsed = ClockElapsed(door);
  auto left = [&](int32_t ticks) { return SecondsLeftAt(door, elapsed + ticks); };
  if (!CallOf(door).Call.Closing) {
    span = FirstDue(span, [&](int32_t t) { return left(t) < -1; });
    const int warning = Number(door, NumberId::WarningSeconds);
    if (CallOf(door).Watch.TimeWarned == 0 && warning > 0)
      span = FirstDue(span, [&](int32_t t) { return warning > left(t); });
  }
  if (Number(door, NumberId::StatusLineOn) != 0 && Number(door, NumberId::ClockRunning) == 1) {
    const int32_t shown = left(0) / 60;
    span = FirstDue(span, [&](int32_t t) { return left(t) / 60 != shown; });
  }
  return span;
}

}  // namespace

int32_t TicksToDeadline(Door& door, int32_t most) {
  if (Number(door, NumberId::WatchCarrier) == 1 && door.Os.Serial.CarrierAskedOnly()) return 1;
  int32_t span = SpanToMidnight(door, most);
  span = TicksToTimer(door, span);
  return TicksToClockChange(door, span);
}

int32_t IdleSeconds(int32_t ticks, int32_t reference) {
  int32_t idle = ticks / 18 - reference;
  if (idle < 0) idle += ClockDayTicks / 18;  // midnight has passed
  return idle;
}

int32_t TicksToIdleAbove(Door& door, int32_t reference, int32_t seconds, int32_t most) {
  const int32_t now = door.Os.Sys.BiosTicks();
  return FirstDue(SpanToMidnight(door, most),
                  [&](int32_t t) { return IdleSeconds(now + t, reference) > seconds; });
}

}  // namespace doorkit
