#pragma once
// The monotonic clock, which the platform's deadlines and the tick count
// run on: a change of the wall clock never moves it.
#include <time.h>

#include <cstdint>

namespace platform {

inline int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline int64_t MonotonicMs() { return MonotonicNs() / 1000000; }

}  // namespace platform
