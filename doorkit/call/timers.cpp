#include "doorkit/call/timers.h"

#include "doorkit/call/clock_count.h"
#include "doorkit/call/timers_internal.h"

namespace doorkit {

void DoorAddTimer(Door& door, int seconds, std::function<void()> job) {
  int32_t interval = seconds * 182 / 10;
  if (interval < 1) interval = 1;
  door.Timers.push_back(DoorTimer{interval, RunningTicks(door) + interval, std::move(job)});
}

void DoorRunTimers(Door& door) {
  if (door.Call.TimersRunning || door.Timers.empty()) return;
  door.Call.TimersRunning = true;
  int32_t now = RunningTicks(door);
  for (size_t i = 0; i < door.Timers.size(); ++i) {
    if (now < door.Timers[i].DueTicks) continue;
    door.Timers[i].DueTicks = now + door.Timers[i].IntervalTicks;
    auto job = door.Timers[i].Job;  // the job may add timers
    if (job) job();
  }
  door.Call.TimersRunning = false;
}

}  // namespace doorkit
