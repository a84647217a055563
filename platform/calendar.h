#pragma once
// The date as files of other programs keep it: seconds since 1970.
#include <cstdint>

namespace platform {

// Seconds since 1970 (UTC).
int64_t UnixSeconds();
// The same for the local clock face, as if local time were UTC (the form
// message bases of the DOS era keep dates in).
int64_t LocalSeconds();

}  // namespace platform
