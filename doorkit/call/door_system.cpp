#include "doorkit/call/door_system.h"

#include <cstdlib>

#include "platform/system.h"

namespace doorkit {

static_assert(DoorTicksPerDay == platform::TicksPerDay);

int32_t DoorTicks(const Door& door) { return door.Os.Sys.BiosTicks(); }

DoorTime DoorLocalTime(const Door& door) {
  const platform::TimeOfDay now = door.Os.Sys.LocalTime();
  return {now.Hour, now.Minute, now.Second};
}

bool DoorStopRequested(const Door& door) { return door.Os.Sys.StopRequested(); }
bool DoorStopIsHangUp(const Door& door) { return door.Os.Sys.StopIsHangUp(); }

void DoorEndProgram(Door& door, int status) {
  door.Os.Sys.EndProgram(status);
  std::abort();  // EndProgram does not return; the compiler cannot see it through the virtual call
}

}  // namespace doorkit
