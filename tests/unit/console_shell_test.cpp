#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "platform/linux_system.h"

namespace {

// Runs `door` in a child whose controlling terminal is a pseudo-terminal,
// as a door started on a terminal is; the console is that terminal's
// descriptor, passed to `door`.
// The sysop's shell reads `commands` from it. Returns the child's exit
// status, or -1 when it did not end.
int DoorOnTerminal(const std::string& commands, const std::function<int(platform::LinuxSystem&, int)>& door) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    setsid();
    if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(10);
    setenv("SHELL", "/bin/sh", 1);
    setenv("ENV", "", 1);
    platform::LinuxSystem sys;
    sys.SetConsoleFd(slave);
    if (write(master, commands.data(), commands.size()) < 0) _exit(11);
    _exit(door(sys, slave));
  }
  close(slave);
  // Drain what the shell echoes, so it never blocks on a full terminal.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  int status = 0;
  for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) == 0; ++i) {
    char buf[512];
    while (read(master, buf, sizeof buf) > 0) {
    }
    usleep(10000);
  }
  close(master);
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ConsoleShell, ShellGetsTheTerminalAndTheDoorTakesItBack) {
  // The shell checks that the terminal is its standard input and output and
  // that it is the terminal's foreground process group (fields 5 and 8 of
  // its stat).
  const int status = DoorOnTerminal(
      "set -- $(cat /proc/$$/stat); [ -t 0 ] && [ -t 1 ] && [ \"$5\" = \"$8\" ] && exit 7; exit 3\n",
      [](platform::LinuxSystem& sys, int console) {
        int status = sys.RunShell();
        if (tcgetpgrp(console) != getpgrp()) return 12;  // the door is the foreground again
        struct sigaction sa {};
        sigaction(SIGINT, nullptr, &sa);
        if (sa.sa_handler == SIG_IGN) return 13;  // its own signal handling is back
        return status;
      });
  EXPECT_EQ(status, 7);
}

// The door holds the caller's connection (a socket, one copy at 40) and
// the terminal's master side; a shell, or a job it leaves behind, that kept
// the connection could hold the call up after the door has ended.
TEST(ConsoleShell, ShellHoldsNoneOfTheDoorsDescriptors) {
  const int status = DoorOnTerminal(
      "for f in /proc/$$/fd/*; do case $(readlink $f) in socket:*|/dev/ptmx) exit 3;; esac; done; exit 7\n",
      [](platform::LinuxSystem& sys, int) {
        int caller[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, caller) != 0 || dup2(caller[0], 40) != 40) return 20;
        return sys.RunShell();
      });
  EXPECT_EQ(status, 7);
}

// A stop signal to the door while its child runs (here the child sends it)
// ends the child and returns at once, as it ends every other wait: the
// sysop's shell, and a program the door runs.
TEST(ConsoleShell, AStopSignalEndsTheChildAtOnce) {
  using Run = int (*)(platform::LinuxSystem&);
  const std::pair<std::string, Run> cases[] = {
      {"kill -TERM $PPID; sleep 20; exit 7\n", [](platform::LinuxSystem& sys) { return sys.RunShell(); }},
      {"", [](platform::LinuxSystem& sys) { return sys.RunCommand("kill -TERM $PPID; sleep 20; exit 7"); }},
  };
  for (const auto& [commands, shellRun] : cases) {
    const int status = DoorOnTerminal(commands, [run = shellRun](platform::LinuxSystem& sys, int) {
      auto start = std::chrono::steady_clock::now();
      if (run(sys) == 7) return 3;  // the child ran to its end
      if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(1500)) return 4;
      return sys.StopRequested() ? 7 : 5;
    });
    EXPECT_EQ(status, 7) << commands;
  }
}

TEST(ConsoleShell, NoShellWithoutAConsole) {
  platform::LinuxSystem sys;
  EXPECT_EQ(sys.RunShell(), -1);
}

}  // namespace
