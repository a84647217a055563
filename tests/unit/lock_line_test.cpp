// The line of nodes waiting to replace the wall: each node, in a process
// of its own as on a board, has the directory's lock in the order it came,
// waits for the node ahead even once the directory is free, and is not
// held up by one that died in line, whose file alone is stale.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "node_locks.h"
#include "platform/files.h"
#include "scratch_dir.h"

namespace {

using testing_files::HoldDirectory;
using testing_files::ScratchDir;
using namespace std::chrono_literals;

std::vector<std::string> InLine(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().starts_with("WALL.tmp.")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Waits up to 5 s for `count` files in line.
bool AwaitInLine(const std::string& dir, size_t count) {
  for (int i = 0; i < 500 && InLine(dir).size() != count; ++i) std::this_thread::sleep_for(10ms);
  return InLine(dir).size() == count;
}

// A node in a child process: stores `stores` posts, each once it has the
// lock, reporting its number then; between its stores it waits `between`,
// so that the next node has the lock before it comes back. The locks of
// `others`, the parent's, stay the parent's alone.
pid_t Node(const std::string& dir, int number, int stores, int report, std::chrono::milliseconds between,
           std::initializer_list<int> others) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  for (int fd : others) close(fd);
  const std::string wall = dir + "/WALL";
  bool ok = true;
  for (int i = 0; i < stores && ok; ++i) {
    if (i > 0) std::this_thread::sleep_for(between);
    platform::DirectoryLock lock(dir, 10000, wall);
    const char n = static_cast<char>('0' + number);
    ok = lock.Held() && write(report, &n, 1) == 1;
    const std::string line = "post of node " + std::to_string(number);
    ok = ok && platform::ReplaceTextFile(wall, std::span<const std::string>(&line, 1), platform::Flush::FileOnly,
                                         std::nullopt, &lock) == 0;
    std::this_thread::sleep_for(30ms);  // the node holds the lock a while
    lock.ReleaseAndFlush();
  }
  _exit(ok ? 0 : 1);
}

// What the nodes reported, until all `pids` have ended.
std::string Reports(int report, const std::vector<pid_t>& pids, bool& allOk) {
  allOk = true;
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    allOk = allOk && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  std::string got(64, '\0');
  ssize_t n = read(report, got.data(), got.size());
  got.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return got;
}

// The directory held by this process, as a node storing; the nodes'
// reports come through a pipe.
class LockLine : public testing::Test {
 protected:
  void SetUp() override {
    held_ = HoldDirectory(dir_.Path());
    ASSERT_GE(held_, 0);
    ASSERT_EQ(pipe2(report_, O_NONBLOCK), 0);
  }
  void TearDown() override {
    LetGo();
    close(report_[0]);
    close(report_[1]);
  }
  void LetGo() {
    if (held_ >= 0) close(held_);
    held_ = -1;
  }
  bool Reported(int waitMs) {
    pollfd got{report_[0], POLLIN, 0};
    return poll(&got, 1, waitMs) == 1;
  }

  ScratchDir dir_;
  int held_ = -1;
  int report_[2] = {-1, -1};
};

// Five nodes come while the lock is held, one after another, then each
// comes back once it has stored: every store in the order of coming,
// those that came back behind the rest, and nothing left in line.
TEST_F(LockLine, NodesHaveTheLockInTheOrderTheyCame) {
  std::vector<pid_t> pids;
  for (int n = 0; n < 5; ++n) {
    pids.push_back(Node(dir_.Path(), n, 2, report_[1], 100ms, {held_}));
    ASSERT_TRUE(AwaitInLine(dir_.Path(), pids.size())) << "node " << n << " took no place in line";
  }
  EXPECT_EQ(InLine(dir_.Path()), (std::vector<std::string>{"WALL.tmp.~00000", "WALL.tmp.~00001", "WALL.tmp.~00002",
                                                           "WALL.tmp.~00003", "WALL.tmp.~00004"}));
  LetGo();
  bool allOk = false;
  EXPECT_EQ(Reports(report_[0], pids, allOk), "0123401234");
  EXPECT_TRUE(allOk);
  EXPECT_EQ(dir_.Read("WALL"), "post of node 4\r\n");
  EXPECT_TRUE(InLine(dir_.Path()).empty());
}

// The directory let go while the node ahead still waits: the node behind
// waits on, and has the lock as soon as the node ahead lets its place go.
TEST_F(LockLine, ANodeWaitsForTheNodeAheadThoughTheDirectoryIsFree) {
  int ahead = testing_files::TakePlaceInLine(dir_.Path(), dir_ / "WALL.tmp.~00000");
  ASSERT_GE(ahead, 0);
  std::vector<pid_t> pids{Node(dir_.Path(), 7, 1, report_[1], 0ms, {held_, ahead})};
  ASSERT_TRUE(AwaitInLine(dir_.Path(), 2));
  LetGo();
  EXPECT_FALSE(Reported(300)) << "the node went past the node ahead";
  close(ahead);
  EXPECT_TRUE(Reported(2000)) << "the node waited on after its turn came";
  bool allOk = false;
  EXPECT_EQ(Reports(report_[0], pids, allOk), "7");
  EXPECT_TRUE(allOk);
}

// A node killed in line: the node behind it goes on to the directory's
// lock, and a removal of stale temporaries takes the dead node's file
// and leaves the live node's.
TEST_F(LockLine, ANodeThatDiesInLineHoldsUpNoOne) {
  const pid_t dead = Node(dir_.Path(), 1, 1, report_[1], 0ms, {held_});
  ASSERT_TRUE(AwaitInLine(dir_.Path(), 1));
  std::vector<pid_t> pids{Node(dir_.Path(), 2, 1, report_[1], 0ms, {held_})};
  ASSERT_TRUE(AwaitInLine(dir_.Path(), 2));
  kill(dead, SIGKILL);
  waitpid(dead, nullptr, 0);
  platform::RemoveStaleTemps(dir_ / "WALL");  // as a node does under the lock
  EXPECT_EQ(InLine(dir_.Path()), std::vector<std::string>{"WALL.tmp.~00001"});
  LetGo();
  EXPECT_TRUE(Reported(2000)) << "the node behind the dead one waited on";
  bool allOk = false;
  EXPECT_EQ(Reports(report_[0], pids, allOk), "2");
  EXPECT_TRUE(allOk);
  EXPECT_TRUE(InLine(dir_.Path()).empty());
}

}  // namespace
