#include "platform/lock_wait.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/monotonic_clock.h"
#include "platform/stop_signal.h"

namespace platform {
namespace {

// flock and F_SETLKW wait without a time-out, and the stop signals restart
// them. So the wait blocks in the call while a timer of this thread's
// stands ready to send it LockWaitSignal, caught without SA_RESTART, which
// makes the call return EINTR: at the deadline, or at once when a stop
// signal kicks the timer. Once it fired it fires again every millisecond,
// so a signal that lands just before the call blocks still cuts it short.
int LockWaitSignal() { return SIGRTMAX; }
constexpr long RefireNs = 1000000;

std::atomic<bool> lockWaitArmed{false};
timer_t lockWaitTimer{};

void OnLockWaitSignal(int) {}

void KickLockWait() {  // in a stop signal's handler
  if (!lockWaitArmed.load()) return;
  const itimerspec now{{0, RefireNs}, {0, 1}};
  timer_settime(lockWaitTimer, 0, &now, nullptr);
}

// The timer, its signal's handler and the kick, for one wait; all put
// back as they were after it.
class LockWaitTimer {
 public:
  explicit LockWaitTimer(int64_t timeoutNs) {
    const int sig = LockWaitSignal();
    struct sigaction sa {};
    sa.sa_handler = OnLockWaitSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, &savedAction_);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, &savedMask_);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = sig;
    event._sigev_un._tid = gettid();
    if (timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) {
      error_ = errno;
      return;
    }
    created_ = true;
    timeoutNs = std::max<int64_t>(timeoutNs, 1);
    const itimerspec first{{0, RefireNs}, {timeoutNs / 1000000000, timeoutNs % 1000000000}};
    timer_settime(timer_, 0, &first, nullptr);
    lockWaitTimer = timer_;
    lockWaitArmed = true;
    SetStopKick(KickLockWait);
  }
  ~LockWaitTimer() {
    SetStopKick(nullptr);
    lockWaitArmed = false;
    if (created_) timer_delete(timer_);
    pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
    sigaction(LockWaitSignal(), &savedAction_, nullptr);
  }
  LockWaitTimer(const LockWaitTimer&) = delete;
  LockWaitTimer& operator=(const LockWaitTimer&) = delete;

  int Error() const { return error_; }

 private:
  struct sigaction savedAction_ {};
  sigset_t savedMask_{};
  timer_t timer_{};
  bool created_ = false;
  int error_ = 0;
};

bool HeldElsewhere(int error) {
  return error == EWOULDBLOCK || error == EAGAIN || error == EACCES || error == EINTR;
}

}  // namespace

int TakeLock(const std::function<int(bool wait)>& take, int timeoutMs,
             const std::function<void(int64_t deadlineNs)>& beforeWait) {
  if (StopSignalled()) return EINTR;
  // Free most of the time: no timer for that.
  const int first = take(false);
  if (first == 0 || !HeldElsewhere(first)) return first;
  if (timeoutMs <= 0) return ETIMEDOUT;
  const int64_t deadline = MonotonicNs() + int64_t{timeoutMs} * 1000000;
  if (beforeWait) beforeWait(deadline);
  LockWaitTimer timer(deadline - MonotonicNs());
  if (timer.Error()) return timer.Error();
  for (;;) {
    if (StopSignalled()) return EINTR;
    if (MonotonicNs() >= deadline) return ETIMEDOUT;
    const int error = take(true);
    if (error != EINTR) return error;
  }
}

}  // namespace platform
