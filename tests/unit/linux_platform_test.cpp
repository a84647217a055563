#include "platform/linux_platform.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(ConsoleRule, TerminalOnlyWhenNotTheCallersStream) {
  struct Case {
    bool local, consoleSwitch, stdioCaller, stdioOnConsole, want;
  };
  const Case cases[] = {
      {false, false, false, false, false},  // a board's call, stdio redirected
      {true, false, false, false, true},    // local run
      {false, true, false, false, true},    // --console
      {false, false, false, true, true},    // started by hand on a terminal
      {false, false, true, false, false},   // --stdio on a pipe
      {false, true, true, false, true},     // --stdio on a pipe, --console
      {false, true, true, true, false},     // --stdio on the terminal itself
      {true, false, true, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ConsoleRule(c.local, c.consoleSwitch, c.stdioCaller, c.stdioOnConsole),
              c.want)
        << c.local << c.consoleSwitch << c.stdioCaller << c.stdioOnConsole;
  }
}

TEST(LinuxPlatform, HeadlessHasBlankScreenAndNoKeys) {
  platform::LinuxPlatform os(false);
  EXPECT_FALSE(os.HasConsole());
  platform::Platform p = os.Get();
  EXPECT_EQ(p.Local.PollFd(), -1);
  EXPECT_FALSE(p.Local.KeyWaiting());
  EXPECT_EQ(p.Video.Bytes[0], ' ');
  EXPECT_EQ(p.Video.Bytes[platform::VideoBytes - 1], 7);
}

TEST(LinuxSystem, AResizeIsCountedAndWakesTheNextWait) {
  platform::LinuxSystem sys;
  unsigned before = platform::ResizeSignals();
  raise(SIGWINCH);  // before the wait: the wait must not sleep through it
  EXPECT_EQ(platform::ResizeSignals(), before + 1);
  auto start = std::chrono::steady_clock::now();
  sys.Wait({}, 3000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
}

TEST(LinuxSystem, TheTickCountHoldsAllDay) {
  constexpr int64_t Second = 1000000000LL;
  const std::pair<int64_t, int32_t> cases[] = {
      {0, 0},
      {3 * 3600 * Second, 196630},             // 03:00, past the point where 64 bits overflow
      {13 * 3600 * Second, 852063},            // 13:00
      {86400 * Second - 1, platform::TicksPerDay - 1},
  };
  for (const auto& [ns, tick] : cases) {
    EXPECT_EQ(platform::TickAtNs(ns), tick) << ns;
    int ms = platform::MsToTicksAtNs(ns);
    EXPECT_GE(ms, 1) << ns;
    EXPECT_LE(ms, 55) << ns;
  }
  // A millisecond after tick 852064 begins, the next is 54 ms away.
  EXPECT_EQ(platform::TickAtNs(46800037616997), 852064);
  EXPECT_EQ(platform::MsToTicksAtNs(46800037616997), 54);
}

// A wait that sleeps until a deadline many ticks away wakes in the tick it
// is due, not a millisecond before it, and not a tick after.
TEST(LinuxSystem, MillisecondsToADeadlineEndInItsTick) {
  constexpr int64_t Ms = 1000000LL;
  const int64_t from = 46800037616997;  // in tick 852064
  for (int32_t ticks : {1, 2, 18, 91, 6000, 20000}) {
    int ms = platform::MsToTicksAtNs(from, ticks);
    EXPECT_EQ(platform::TickAtNs(from + ms * Ms), 852064 + ticks) << ticks;
    EXPECT_LT(platform::TickAtNs(from + (ms - 1) * Ms), 852064 + ticks) << ticks;
  }
}

}  // namespace
