#include "app/wall_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

using testing_files::ScratchDir;

const std::string Vacancy = "\xF0 VACANCY \xF0";

class WallFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.Enter(); }

  // The wall file's lines, each of which must end with CR LF.
  std::vector<std::string> FileLines(const std::string& name = "SCRAWLX.DAT") {
    std::string text = dir.Read(name);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "a partial last line";
    return lines;
  }

  std::vector<std::string> DirectoryEntries() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDir dir;
};

TEST_F(WallFileTest, CreatedWhenMissingThenEachPostPushesTheOldestOff) {
  scrawlx::EnsureWallFile();
  std::vector<std::string> lines = FileLines();
  ASSERT_EQ(lines.size(), 17u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(lines[i], Vacancy);
  EXPECT_TRUE(lines[15].starts_with("scrawlbox lite v2.0L \xC4 "));
  EXPECT_TRUE(lines[16].starts_with("support: "));
  for (const std::string& l : lines) EXPECT_LE(l.size(), 78u);
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"SCRAWLX.DAT"});

  ASSERT_TRUE(scrawlx::StoreWallLine(scrawlx::WallPost("first post", "JOHN Doe")));
  lines = FileLines();
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), Vacancy), 14);
  EXPECT_EQ(lines[14], scrawlx::PlaceholderWall()[15]);
  EXPECT_EQ(lines[16], "first post - (john doe)");

  for (int i = 2; i <= 17; ++i) ASSERT_TRUE(scrawlx::StoreWallLine("post " + std::to_string(i)));
  scrawlx::WallLines wall = scrawlx::ReadWall();
  EXPECT_EQ(wall[0], "first post - (john doe)");
  EXPECT_EQ(wall[16], "post 17");
  EXPECT_EQ(std::count(wall.begin(), wall.end(), Vacancy), 0);
  EXPECT_EQ(FileLines().size(), 17u);
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"SCRAWLX.DAT"});
}

TEST_F(WallFileTest, AnExistingWallIsLeftAloneWhateverItsLetterCase) {
  dir.Write("scrawlx.dat", "mine\n");
  scrawlx::EnsureWallFile();
  EXPECT_EQ(dir.Read("scrawlx.dat"), "mine\n");
  ASSERT_TRUE(scrawlx::StoreWallLine("new"));
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"scrawlx.dat"});
}

TEST_F(WallFileTest, ShortWallReadsEmptyLinesAndIsStoredWithSeventeen) {
  dir.Write("SCRAWLX.DAT", "one\r\ntwo\nthree");
  scrawlx::WallLines wall = scrawlx::ReadWall();
  EXPECT_EQ(wall[0], "one");
  EXPECT_EQ(wall[2], "three");
  EXPECT_EQ(wall[3], "");
  EXPECT_EQ(wall[16], "");
  ASSERT_TRUE(scrawlx::StoreWallLine("four"));
  std::vector<std::string> lines = FileLines();
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], "two");
  EXPECT_EQ(lines[1], "three");
  EXPECT_EQ(lines[15], "");
  EXPECT_EQ(lines[16], "four");
}

TEST_F(WallFileTest, StaleTemporaryFilesAreRemovedByTheNextStore) {
  scrawlx::EnsureWallFile();
  dir.Write("SCRAWLX.DAT.tmp.Ab12Cd", "half a wall");
  dir.Write("SCRAWLX.DAT.notes", "kept");
  ASSERT_TRUE(scrawlx::StoreWallLine("after a crash"));
  EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{"SCRAWLX.DAT", "SCRAWLX.DAT.notes"}));
}

// Runs `child` in a forked process; its exit status.
template <typename Child>
int InChild(Child child) {
  pid_t pid = fork();
  if (pid == 0) _exit(child());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(WallFileTest, AStoreThatCannotBeWrittenLeavesTheOldWall) {
  scrawlx::EnsureWallFile();
  std::string before = dir.Read("SCRAWLX.DAT");
  int status = InChild([] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit small{100, 100};  // the new wall does not fit
    setrlimit(RLIMIT_FSIZE, &small);
    return scrawlx::StoreWallLine("lost") ? 1 : 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.Read("SCRAWLX.DAT"), before);
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"SCRAWLX.DAT"});
}

TEST_F(WallFileTest, SeventeenNodesPostingAtOnceIntoAFreshWallKeepEveryPost) {
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> nodes;
  for (int n = 1; n <= 17; ++n) {
    pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      char c;
      while (read(go[0], &c, 1) < 0) {
      }  // all start together when the pipe closes
      scrawlx::EnsureWallFile();
      _exit(scrawlx::StoreWallLine("post from node " + std::to_string(n)) ? 0 : 1);
    }
    nodes.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  for (pid_t pid : nodes) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> lines = FileLines();
  std::set<std::string> posts(lines.begin(), lines.end());
  ASSERT_EQ(lines.size(), 17u);
  for (int n = 1; n <= 17; ++n) EXPECT_TRUE(posts.count("post from node " + std::to_string(n))) << n;
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"SCRAWLX.DAT"});
}

TEST_F(WallFileTest, AWriterKilledAtAnyMomentLeavesTheOldWallOrTheNew) {
  scrawlx::EnsureWallFile();
  const scrawlx::WallLines placeholder = scrawlx::PlaceholderWall();
  std::set<std::string> known(placeholder.begin(), placeholder.end());
  std::mt19937 random(2);
  for (int round = 0; round < 40; ++round) {
    pid_t pid = fork();
    if (pid == 0) {
      for (int i = 0;; ++i) scrawlx::StoreWallLine("round " + std::to_string(round) + " post " + std::to_string(i));
    }
    usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), 17u) << "round " << round;
    for (const std::string& line : lines)
      EXPECT_TRUE(known.count(line) || line.starts_with("round ")) << line;
  }
  ASSERT_TRUE(scrawlx::StoreWallLine("survivor"));
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"SCRAWLX.DAT"});
  EXPECT_EQ(scrawlx::ReadWall()[16], "survivor");
}

}  // namespace
