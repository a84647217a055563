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
// While on, a SIGINT or SIGQUIT that the terminal itself sends (the
// sysop's Ctrl-C or Ctrl-\ in a shell the door runs on the console) is no
// stop signal: it is the shell's. Sent by a process, it still stops the door.
void SetTerminalKeysToChild(bool on);
// Wakes waits as a signal does (signal handlers call it).
void WakeWaits();
// A wait blocked in a call that the self-pipe cannot wake (flock) sets a
// kick for as long as it blocks: a stop signal's handler calls it, so it
// must be safe in a signal handler. nullptr clears it.
void SetStopKick(void (*kick)());
// Empties the self-pipe.
void DrainSignalWake();
// Blocks up to `timeoutMs` on `fd` (skipped when negative) for `events`
// and on the self-pipe; what poll() reported for `fd`, 0 when the wait
// ended otherwise. Returns at once once a stop signal arrived.
short WaitFdOrSignal(int fd, short events, int timeoutMs);

// The same wait for `fd` alone: other signals (a resize) do not end it,
// only its events, `timeoutMs` or a stop signal (0 for the last two).
short WaitFdUnlessStopped(int fd, short events, int timeoutMs);

}  // namespace platform
