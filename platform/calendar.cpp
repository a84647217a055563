/*
 * Takes the system clock's seconds, and for local time adds the zone's offset: 7200 at UTC+2.
 */
#include "platform/calendar.h"

#include <time.h>

namespace platform {

int64_t UnixSeconds() { return static_cast<int64_t>(time(nullptr)); }

int64_t LocalSeconds() {
  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  return static_cast<int64_t>(now) + local.tm_gmtoff;
}

}  // namespace platform
