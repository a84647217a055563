#pragma once
// The one wait for a lock that other processes hold (flock on a
// directory, fcntl on a byte range): blocked in the kernel, so the lock is
// had as soon as its holder lets it go, yet bounded by a deadline and
// ended at once by a stop signal, neither of which the kernel's waits know.
#include <cstdint>
#include <functional>

namespace platform {

// Takes a lock through `take`, which asks for it once: without waiting
// (`wait` false) or blocked until it is had (`wait` true), and returns 0
// when had, else the errno value of the call (EWOULDBLOCK, EAGAIN or
// EACCES while another holds it; EINTR when a signal cut the wait short).
// The lock is asked for without waiting first; while it is held elsewhere
// and `timeoutMs` is above 0 it is waited for. 0 once had; ETIMEDOUT when
// `timeoutMs` passed, EINTR after a stop signal (also one that came
// before), else the failed call's errno value. `beforeWait`, when given,
// runs once the lock is found held, before the wait, given the wait's
// deadline (MonotonicNs): work that would otherwise be done once the lock
// is had, or another wait to take first.
int TakeLock(const std::function<int(bool wait)>& take, int timeoutMs,
             const std::function<void(int64_t deadlineNs)>& beforeWait = nullptr);

}  // namespace platform
