/*
 * Keeps repeating jobs in the call's parts and runs the due ones, counting in RunningTicks.
 */
#include "doorkit/call/timers.h"

#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/clock_count.h"
#include "doorkit/call/timers_internal.h"

namespace doorkit {

void DoorAddTimer(Door& door, int seconds, std::function<void()> job) {
  // At 18.2 ticks a second, 60 seconds become 1092 ticks; 0 seconds becomes 1 tick.
  int32_t interval = seconds * 182 / 10;
  if (interval < 1) interval = 1;
  CallOf(door).Timers.push_back(DoorTimer{interval, RunningTicks(door) + interval, std::move(job)});
}

void DoorRunTimers(Door& door) {
  // A job that leads back here returns at once, so jobs never nest.
  if (CallOf(door).Call.TimersRunning || CallOf(door).Timers.empty()) return;
  CallOf(door).Call.TimersRunning = true;
  int32_t now = RunningTicks(door);
  for (size_t i = 0; i < CallOf(door).Timers.size(); ++i) {
    if (now < CallOf(door).Timers[i].DueTicks) continue;
    // Counted from now, so missed intervals are not made up.
    CallOf(door).Timers[i].DueTicks = now + CallOf(door).Timers[i].IntervalTicks;
    auto job = CallOf(door).Timers[i].Job;  // the job may add timers
    if (job) job();
  }
  CallOf(door).Call.TimersRunning = false;
}

}  // namespace doorkit
