// How a wait for a lock that another process holds ends, for both kinds
// of lock the door waits for: the wall's (flock on its directory, waited
// for alone or in line) and the echo area's (fcntl on a byte range).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/byte_file.h"
#include "platform/files.h"
#include "platform/stop_signal.h"
#include "node_locks.h"
#include "scratch_dir.h"

namespace {

using testing_files::HoldDirectory;
using testing_files::ScratchDir;

// The locks another node holds, let go together.
struct Holding {
  std::vector<int> Fds;
  bool Ok() const { return !Fds.empty() && std::ranges::all_of(Fds, [](int fd) { return fd >= 0; }); }
  void Free() {
    for (int fd : Fds) close(fd);
    Fds.clear();
  }
};

struct LockKind {
  const char* name;
  // Takes the lock in this process, as another node would hold it.
  Holding (*hold)(const std::string& dir);
  // Waits for the lock, in the child: the error and whether it is held.
  std::pair<int, bool> (*wait)(const std::string& dir, int waitMs);
};

std::string AreaFile(const std::string& dir) { return dir + "/area.jhr"; }
std::string WallFile(const std::string& dir) { return dir + "/WALL"; }
// The name of the first place in line for replacing the wall, as any
// node of any version names it.
std::string FirstInLine(const std::string& dir) { return WallFile(dir) + ".tmp.~00000"; }

const LockKind Kinds[] = {
    {"the wall's directory lock",
     [](const std::string& dir) { return Holding{{HoldDirectory(dir)}}; },
     [](const std::string& dir, int waitMs) {
       platform::DirectoryLock lock(dir, waitMs);
       return std::pair{lock.Error(), lock.Held()};
     }},
    {"the wall's directory lock, waited for in line behind a node that waits for it too",
     [](const std::string& dir) {
       return Holding{{HoldDirectory(dir), testing_files::TakePlaceInLine(dir, FirstInLine(dir))}};
     },
     [](const std::string& dir, int waitMs) {
       platform::DirectoryLock lock(dir, waitMs, WallFile(dir));
       return std::pair{lock.Error(), lock.Held()};
     }},
    {"the echo area's record lock",
     [](const std::string& dir) {
       int fd = open(AreaFile(dir).c_str(), O_RDWR | O_CREAT, 0644);
       struct flock fl {};
       fl.l_type = F_WRLCK;
       fl.l_whence = SEEK_SET;
       fl.l_len = 1;
       return Holding{{fcntl(fd, F_SETLK, &fl) == 0 ? fd : -1}};
     },
     [](const std::string& dir, int waitMs) {
       platform::ByteFile file(AreaFile(dir), platform::ByteFile::Mode::ReadWrite);
       int error = file.Lock(0, 1, waitMs);
       return std::pair{error, error == 0};
     }},
};

// The files a wait in line left beside the wall: none, the node ahead's aside.
int LeftInLine(const std::string& dir) {
  int left = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    left += e.path().filename().string().starts_with("WALL.tmp.") && e.path().string() != FirstInLine(dir);
  return left;
}

// Each wait in a child process (the stop signals, once installed, stay
// so): the lock is had as its holder lets it go, or the wait ends at its
// deadline or at a stop signal that comes before or during it. Nothing of
// the wait outlives it: its timer signal, still coming once the handler is
// put back, would kill the child.
TEST(LockWait, EndsWhenTheLockIsFreedAtTheDeadlineOrAtAStopSignal) {
  struct Case {
    const char* name;
    int waitMs, freeAfterMs, signalAfterMs;  // -1: never
    int error;
    int leastMs, mostMs;
  };
  const Case cases[] = {
      {"freed", 10000, 150, -1, 0, 100, 2000},
      {"deadline", 300, -1, -1, ETIMEDOUT, 290, 2000},
      {"stop signal during the wait", 10000, -1, 150, EINTR, 100, 2000},
      {"stop signal before it", 10000, -1, 0, EINTR, 0, 100},
  };
  for (const LockKind& kind : Kinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
      ScratchDir dir;
      Holding held = kind.hold(dir.Path());  // another node is storing
      ASSERT_TRUE(held.Ok());
      int report[2];
      ASSERT_EQ(pipe(report), 0);
      pid_t pid = fork();
      if (pid == 0) {
        held.Free();  // the lock stays the parent's alone
        platform::InstallStopSignals();
        if (c.signalAfterMs == 0) raise(SIGTERM);
        const auto start = std::chrono::steady_clock::now();
        auto [error, isHeld] = kind.wait(dir.Path(), c.waitMs);
        const auto took = std::chrono::steady_clock::now() - start;
        int got[3] = {error, isHeld,
                      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count())};
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        struct sigaction after {};
        sigaction(SIGRTMAX, nullptr, &after);
        _exit(write(report[1], got, sizeof got) == sizeof got && after.sa_handler == SIG_DFL ? 0 : 1);
      }
      close(report[1]);
      const auto start = std::chrono::steady_clock::now();
      if (c.freeAfterMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.freeAfterMs));
        held.Free();
      }
      if (c.signalAfterMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.signalAfterMs));
        kill(pid, SIGTERM);
      }
      pollfd done{report[0], POLLIN, 0};
      const bool ended = poll(&done, 1, 3000) == 1;
      // From the freeing or the signal to the end of the wait: at once.
      const auto after = std::chrono::steady_clock::now() - start -
                         std::chrono::milliseconds(std::max({c.freeAfterMs, c.signalAfterMs, 0}));
      EXPECT_TRUE(ended) << "the wait outlived its end";
      if (!ended) kill(pid, SIGKILL);
      int got[3] = {-1, -1, -1};
      EXPECT_EQ(read(report[0], got, sizeof got), static_cast<ssize_t>(sizeof got));
      int status = 0;
      waitpid(pid, &status, 0);
      close(report[0]);
      held.Free();
      EXPECT_EQ(got[0], c.error);
      EXPECT_EQ(got[1], c.error == 0);
      EXPECT_GE(got[2], c.leastMs);
      EXPECT_LT(got[2], c.mostMs);
      if (c.error != ETIMEDOUT) {  // the child reports 30 ms after its wait
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(after).count(), 30 + 100)
            << "the wait went on after its end";
      }
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "left something behind: status " << status;
      EXPECT_EQ(LeftInLine(dir.Path()), 0) << "the wait's place in line outlived it";
    }
  }
}

}  // namespace
