#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/linux_system.h"

namespace {

// The sysop's shell on the console: run in a child whose controlling
// terminal is a pseudo-terminal, as a door started on a terminal is.
TEST(ConsoleShell, ShellGetsTheTerminalAndTheDoorTakesItBack) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  pid_t door = fork();
  ASSERT_GE(door, 0);
  if (door == 0) {
    setsid();
    if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(10);
    setenv("SHELL", "/bin/sh", 1);
    setenv("ENV", "", 1);
    platform::LinuxSystem sys;
    sys.SetConsoleFd(slave);
    // The shell reads its commands from the terminal, and checks that the
    // terminal is its standard input and output and that it is the
    // terminal's foreground process group (fields 5 and 8 of its stat).
    const char commands[] =
        "set -- $(cat /proc/$$/stat); [ -t 0 ] && [ -t 1 ] && [ \"$5\" = \"$8\" ] && exit 7; exit 3\n";
    if (write(master, commands, sizeof commands - 1) < 0) _exit(11);
    int status = sys.RunShell();
    if (tcgetpgrp(slave) != getpgrp()) _exit(12);  // the door is the foreground again
    struct sigaction sa {};
    sigaction(SIGINT, nullptr, &sa);
    if (sa.sa_handler == SIG_IGN) _exit(13);  // its own signal handling is back
    _exit(status);
  }
  close(slave);
  // Drain what the shell echoes, so it never blocks on a full terminal.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  int status = 0;
  for (int i = 0; i < 500 && waitpid(door, &status, WNOHANG) == 0; ++i) {
    char buf[512];
    while (read(master, buf, sizeof buf) > 0) {
    }
    usleep(10000);
  }
  if (waitpid(door, &status, WNOHANG) == 0) {
    kill(door, SIGKILL);
    waitpid(door, &status, 0);
    FAIL() << "the shell did not end";
  }
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(ConsoleShell, NoShellWithoutAConsole) {
  platform::LinuxSystem sys;
  EXPECT_EQ(sys.RunShell(), -1);
}

}  // namespace
