#pragma once
// The stop signals (SIGHUP, SIGTERM, SIGINT, SIGQUIT) and the self-pipe
// that wakes any wait when a signal arrives. Every wait of the door looks
// at them: the wait for input, a stalled send, the wait for a lock.
namespace platform {

// Sets up the self-pipe and the stop handlers; later calls do nothing.
void InstallStopSignals();
// True once a stop signal arrived.
bool StopSignalled();
// True when the first stop signal was SIGHUP.
bool StopSignalWasHangUp();
// Readable once a signal (stop, resize) arrived since the last drain; -1
// before InstallStopSignals.
int SignalWakeFd();
// Wakes waits as a signal does (signal handlers call it).
void WakeWaits();
// Empties the self-pipe.
void DrainSignalWake();
// Blocks up to `timeoutMs` on `fd` (skipped when negative) for `events`
// and on the self-pipe; what poll() reported for `fd`, 0 when the wait
// ended otherwise. Returns at once once a stop signal arrived.
short WaitFdOrSignal(int fd, short events, int timeoutMs);

}  // namespace platform
