#pragma once
// Terminals put back when a signal ends the program outright (a crash, or
// a signal such as SIGUSR1 or SIGALRM that nobody handles): the sysop's
// console and a caller's terminal must not be left raw or non-blocking.
// The handler does only async-signal-safe work on what it is given here.
#include <termios.h>

#include <string_view>

namespace platform {

// Puts `mode` (when given) and the descriptor flags `flags` (when not
// negative) back on `fd`
// if a fatal signal comes, after writing `farewell` (at most 32 bytes; the
// console's plain modes) to it. A handle for DisarmFatalRestore; -1 when
// every slot is taken.
int ArmFatalRestore(int fd, const termios* mode, int flags, std::string_view farewell = {});
void DisarmFatalRestore(int handle);

}  // namespace platform
