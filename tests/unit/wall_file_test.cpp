#include "app/wall_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/post_text.h"
#include "platform/cp437_utf8.h"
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

// Descriptors of this process open on files of `dir` that no name has any
// more: a replaced wall kept open past its store keeps its blocks on the disk.
std::vector<std::string> OpenRemovedFiles(const std::string& dir) {
  std::vector<std::string> removed;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    std::string target = std::filesystem::read_symlink(e.path(), ignored).string();
    if (target.starts_with(dir) && target.ends_with(" (deleted)")) removed.push_back(e.path().filename().string() + " -> " + target);
  }
  return removed;
}

TEST_F(WallFileTest, CreatedWhenMissingThenEachPostPushesTheOldestOff) {
  scrawlx::EnsureWallFile();
  std::vector<std::string> lines = FileLines();
  ASSERT_EQ(lines.size(), 17u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(lines[i], "≡ VACANCY ≡");
  EXPECT_TRUE(lines[15].starts_with("scrawlbox lite v2.0L ─ "));
  EXPECT_TRUE(lines[16].starts_with("support: "));
  for (const std::string& l : scrawlx::PlaceholderWall()) EXPECT_LE(l.size(), 78u);
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"SCRAWLX.DAT"});

  ASSERT_TRUE(scrawlx::StoreWallLine(scrawlx::WallPost("first post", "JOHN Doe")).Stored);
  lines = FileLines();
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "≡ VACANCY ≡"), 14);
  EXPECT_EQ(lines[14], platform::Cp437ToUtf8Line(scrawlx::PlaceholderWall()[15]));
  EXPECT_EQ(lines[16], "first post - (john doe)");

  for (int i = 2; i <= 17; ++i) ASSERT_TRUE(scrawlx::StoreWallLine("post " + std::to_string(i)).Stored);
  scrawlx::WallLines wall = scrawlx::ReadWall().Lines;
  EXPECT_EQ(wall[0], "first post - (john doe)");
  EXPECT_EQ(wall[16], "post 17");
  EXPECT_EQ(std::count(wall.begin(), wall.end(), Vacancy), 0);
  EXPECT_EQ(FileLines().size(), 17u);
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"SCRAWLX.DAT"});
  EXPECT_EQ(OpenRemovedFiles(dir.Path()), std::vector<std::string>{});
}

TEST_F(WallFileTest, AnExistingWallIsKeptWhateverItsLetterCaseWithItsPermissions) {
  dir.Write("scrawlx.dat", "mine\n");
  chmod((dir / "scrawlx.dat").c_str(), 0640);
  scrawlx::EnsureWallFile();
  EXPECT_EQ(dir.Read("scrawlx.dat"), "mine\n");
  ASSERT_TRUE(scrawlx::StoreWallLine("new").Stored);
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"scrawlx.dat"});
  struct stat st {};
  ASSERT_EQ(stat((dir / "scrawlx.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(WallFileTest, ShortWallReadsEmptyLinesAndIsStoredWithSeventeen) {
  dir.Write("SCRAWLX.DAT", "one\r\ntwo\nthree");
  scrawlx::WallLines wall = scrawlx::ReadWall().Lines;
  EXPECT_EQ(wall[0], "one");
  EXPECT_EQ(wall[2], "three");
  EXPECT_EQ(wall[3], "");
  EXPECT_EQ(wall[16], "");
  ASSERT_TRUE(scrawlx::StoreWallLine("four").Stored);
  std::vector<std::string> lines = FileLines();
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], "two");
  EXPECT_EQ(lines[1], "three");
  EXPECT_EQ(lines[15], "");
  EXPECT_EQ(lines[16], "four");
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

// A store killed midway leaves its temporary file: the next door to start
// removes it (and so does a store that fails, below).
TEST_F(WallFileTest, StaleTemporaryFilesAreRemovedWhenADoorStarts) {
  scrawlx::EnsureWallFile();
  dir.Write("SCRAWLX.DAT.tmp.Ab12Cd", "half a wall");
  dir.Write("SCRAWLX.DAT.notes", "kept");
  scrawlx::EnsureWallFile();
  EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{"SCRAWLX.DAT", "SCRAWLX.DAT.notes"}));
}

// The failed store also removes what earlier stores killed midway left: a
// full disk may be full of them.
TEST_F(WallFileTest, AStoreThatCannotBeWrittenLeavesTheOldWall) {
  scrawlx::EnsureWallFile();
  std::string before = dir.Read("SCRAWLX.DAT");
  dir.Write("scrawlx.dat.TMP.xY34zW", "half a wall");
  int status = InChild([] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit small{100, 100};  // the new wall does not fit
    setrlimit(RLIMIT_FSIZE, &small);
    return scrawlx::StoreWallLine("lost").Stored ? 1 : 0;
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
      _exit(scrawlx::StoreWallLine("post from node " + std::to_string(n)).Stored ? 0 : 1);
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
  std::set<std::string> known;
  for (const std::string& line : placeholder) known.insert(platform::Cp437ToUtf8Line(line));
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
  scrawlx::EnsureWallFile();  // the next door to start
  ASSERT_TRUE(scrawlx::StoreWallLine("survivor").Stored);
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"SCRAWLX.DAT"});
  EXPECT_EQ(scrawlx::ReadWall().Lines[16], "survivor");
}

// An existing wall that cannot be read is never stored over, and the
// reason names the file and the error.
TEST_F(WallFileTest, AWallThatCannotBeReadIsNeverStoredOver) {
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string error;
  };
  const Case cases[] = {
      {"a directory", [&] { dir.MakeDir("SCRAWLX.DAT/notes"); }, "Is a directory"},
      {"a link to itself", [&] { symlink("SCRAWLX.DAT", (dir / "SCRAWLX.DAT").c_str()); },
       "Too many levels of symbolic links"},
      {"a link round two names", [&] {
         symlink("B", (dir / "SCRAWLX.DAT").c_str());
         symlink("SCRAWLX.DAT", (dir / "B").c_str());
       }, "Too many levels of symbolic links"},
      // Reading it fails at once, as a failing disk would.
      {"a read error", [&] { symlink("/proc/self/mem", (dir / "SCRAWLX.DAT").c_str()); }, "Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir / "SCRAWLX.DAT");
    std::filesystem::remove_all(dir / "B");
    c.make();
    const auto kind = std::filesystem::symlink_status(dir / "SCRAWLX.DAT").type();
    scrawlx::EnsureWallFile();
    scrawlx::WallRead read = scrawlx::ReadWall();
    EXPECT_TRUE(read.Fault.find(": cannot be read: " + c.error) != std::string::npos) << read.Fault;
    scrawlx::WallStore store = scrawlx::StoreWallLine("lost");
    EXPECT_FALSE(store.Stored);
    EXPECT_TRUE(store.Fault.find("post not stored") != std::string::npos) << store.Fault;
    EXPECT_TRUE(store.Fault.find(c.error) != std::string::npos) << store.Fault;
    EXPECT_EQ(std::filesystem::symlink_status(dir / "SCRAWLX.DAT").type(), kind) << "nothing stored over it";
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "SCRAWLX.DAT")) << "the link is still there";

  // Another node's user made it 0600: this node's user cannot open it.
  std::filesystem::remove_all(dir / "SCRAWLX.DAT");
  scrawlx::EnsureWallFile();
  const std::string before = dir.Read("SCRAWLX.DAT");
  chmod((dir / "SCRAWLX.DAT").c_str(), 0600);
  chmod(dir.Path().c_str(), 0777);
  int status = InChild([] {
    if (getuid() == 0 && setuid(65534) != 0) return 2;
    scrawlx::WallRead read = scrawlx::ReadWall();
    scrawlx::WallStore store = scrawlx::StoreWallLine("lost");
    bool named = read.Fault == "SCRAWLX.DAT: cannot be read: Permission denied";
    return named && !store.Stored && read.Lines[0].empty() ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.Read("SCRAWLX.DAT"), before);
}

TEST_F(WallFileTest, AStoreWhileAnotherHoldsTheLockFailsAndSaysSo) {
  scrawlx::EnsureWallFile();
  const std::string before = dir.Read("SCRAWLX.DAT");
  int held = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  int status = InChild([] {
    scrawlx::WallStore store = scrawlx::StoreWallLine("late", 300);
    return !store.Stored && store.Fault == "SCRAWLX.DAT: post not stored: its directory stayed locked for 0 s" ? 0 : 1;
  });
  close(held);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.Read("SCRAWLX.DAT"), before);
}

// A wall shared between directories through a link stays one wall.
TEST_F(WallFileTest, AWallLinkedFromAnotherDirectoryIsStoredThroughTheLink) {
  dir.MakeDir("shared");
  dir.MakeDir("node1");
  symlink("../shared/SCRAWLX.DAT", (dir / "node1/SCRAWLX.DAT").c_str());
  std::filesystem::current_path(dir / "node1");
  scrawlx::EnsureWallFile();  // the link leads nowhere yet: its target is made
  ASSERT_TRUE(std::filesystem::is_regular_file(dir / "shared/SCRAWLX.DAT"));
  dir.Write("shared/SCRAWLX.DAT.tmp.Ab12Cd", "half a wall");
  scrawlx::EnsureWallFile();  // the next door to start
  ASSERT_TRUE(scrawlx::StoreWallLine("through the link").Stored);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "node1/SCRAWLX.DAT"));
  EXPECT_EQ(FileLines("shared/SCRAWLX.DAT").back(), "through the link");
  EXPECT_EQ(FileLines("shared/SCRAWLX.DAT").size(), 17u);
  EXPECT_FALSE(std::filesystem::exists(dir / "shared/SCRAWLX.DAT.tmp.Ab12Cd"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "node1"), {}), 1);
}

// Walls edited by hand: CR alone ends a line too, and a longer line than
// any a wall shows is cut as it is read, however long it is.
TEST_F(WallFileTest, HandEditedWallsReadAsSeventeenShortLines) {
  std::string crOnly;
  for (int i = 1; i <= 17; ++i) crOnly += "line " + std::to_string(i) + "\r";
  dir.Write("SCRAWLX.DAT", crOnly);
  ASSERT_TRUE(scrawlx::StoreWallLine("new").Stored);
  std::vector<std::string> lines = FileLines();
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], "line 2");
  EXPECT_EQ(lines[15], "line 17");

  dir.Write("SCRAWLX.DAT", "a\rb\r\nc\n\rd\r\r" + std::string(500, 'x') + "\r\ne");
  scrawlx::WallLines wall = scrawlx::ReadWall().Lines;
  const std::vector<std::string> expected = {"a", "b", "c", "", "d", "", std::string(scrawlx::WallLineColumns, 'x'), "e", ""};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(wall[i], expected[i]) << "line " << i + 1;

  // A line of 100 MB (a sparse file of NULs) costs no more memory than a short one.
  {
    int fd = open("SCRAWLX.DAT", O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "\r\nsecond\r\n", 10, 100 << 20), 10);
    close(fd);
  }
  int status = InChild([] {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    scrawlx::WallLines wall = scrawlx::ReadWall().Lines;
    getrusage(RUSAGE_SELF, &after);
    bool small = after.ru_maxrss - before.ru_maxrss < 20 * 1024;  // kilobytes
    return small && wall[0] == std::string(scrawlx::WallLineColumns, '\0') && wall[1] == "second" ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

// A sysop's editor writes UTF-8: such a line reads as the CP437 it stands
// for; any other line is CP437. The next store writes every line in UTF-8.
TEST_F(WallFileTest, LinesWrittenInUtf8ReadAsCp437AndAreStoredInUtf8) {
  const std::vector<std::string> file = {
      "≡ VACANCY ≡",        // UTF-8, all in CP437
      "caf\x82 \xAB",        // CP437 as earlier versions wrote it
      "5€ and ½",           // UTF-8, but the euro has no CP437 form: CP437
      "plain",
  };
  std::string text;
  for (int i = 0; i < 17; ++i) text += file[static_cast<size_t>(i) % file.size()] + "\r\n";
  dir.Write("SCRAWLX.DAT", text);
  scrawlx::WallLines wall = scrawlx::ReadWall().Lines;
  EXPECT_EQ(wall[0], Vacancy);
  EXPECT_EQ(wall[1], "caf\x82 \xAB");
  EXPECT_EQ(wall[2], "5€ and ½");
  EXPECT_EQ(wall[3], "plain");
  ASSERT_TRUE(scrawlx::StoreWallLine("new \xF0").Stored);
  std::vector<std::string> lines = FileLines();
  EXPECT_EQ(lines[0], "café ½");
  EXPECT_EQ(lines[1], "5Γé¼ and ┬╜");  // the CP437 characters it was read as
  EXPECT_EQ(lines[3], "≡ VACANCY ≡");
  EXPECT_EQ(lines[16], "new ≡");
  EXPECT_EQ(scrawlx::ReadWall().Lines, ([&] {
              scrawlx::WallLines expected;
              for (int i = 0; i < 16; ++i) expected[i] = wall[i + 1];
              expected[16] = "new \xF0";
              return expected;
            })());
}

// CP437 bytes that happen to form UTF-8 ("a├⌐b" is 61 C3 A9 62) are a
// post like any other: read back as posted, after the next post too.
TEST_F(WallFileTest, ACp437PostThatLooksLikeUtf8ReadsBackUnchanged) {
  const std::string post = "a\xC3\xA9" "b";
  ASSERT_TRUE(scrawlx::StoreWallLine(post).Stored);
  EXPECT_EQ(scrawlx::ReadWall().Lines[16], post);
  ASSERT_TRUE(scrawlx::StoreWallLine("next").Stored);
  EXPECT_EQ(scrawlx::ReadWall().Lines[15], post);
  EXPECT_EQ(FileLines()[15], "a├⌐b");
}

// A line is kept to the 79 characters a row shows, cut between characters,
// however many bytes each takes in the file.
TEST_F(WallFileTest, LongUtf8LinesAreCutBetweenCharacters) {
  auto times = [](int n, const std::string& s) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const struct {
    std::string file;   // 318 and 401 bytes: reading stops inside a character
    std::string cp437;  // what it reads as
  } cases[] = {
      {times(106, "─"), std::string(79, '\xC4')},
      {"x" + times(200, "é"), "x" + std::string(78, '\x82')},
      {std::string(300, 'y'), std::string(79, 'y')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 6));
    dir.Write("SCRAWLX.DAT", "first\r\n" + c.file + "\r\nthird\r\n");
    scrawlx::WallLines wall = scrawlx::ReadWall().Lines;
    EXPECT_EQ(wall[1], c.cp437);
    EXPECT_EQ(wall[2], "third");
    ASSERT_TRUE(scrawlx::StoreWallLine("new").Stored);
    EXPECT_EQ(scrawlx::ReadWall().Lines[0], c.cp437);
    std::string utf8;
    for (char b : c.cp437) utf8 += b == '\xC4' ? "─" : b == '\x82' ? "é" : std::string(1, b);
    EXPECT_EQ(FileLines()[0], utf8);
  }
  // The store keeps to the same 79 characters, so what it wrote reads back.
  ASSERT_TRUE(scrawlx::StoreWallLine(std::string(100, '\xDB')).Stored);
  EXPECT_EQ(scrawlx::ReadWall().Lines[16], std::string(79, '\xDB'));
}

// Every byte a post can hold (32 to 255 but 127), in any order: the lines
// read back exactly as stored, across later stores too.
TEST_F(WallFileTest, AnyLineACallerCanPostReadsBackUnchanged) {
  std::string postable;
  for (int b = 32; b < 256; ++b)
    if (b != 127) postable += static_cast<char>(b);
  std::vector<std::string> posts;
  for (size_t at = 0; at < postable.size(); at += 79) posts.push_back(postable.substr(at, 79));
  std::mt19937 random(437);
  std::uniform_int_distribution<size_t> pick(0, postable.size() - 1), high(128 - 32, postable.size() - 1);
  while (posts.size() < 6 * 17) {
    std::string line(std::uniform_int_distribution<size_t>(1, 79)(random), ' ');
    // Mostly bytes above 127, where CP437 and UTF-8 could be mistaken.
    for (char& b : line) b = postable[(random() % 4 != 0) ? high(random) : pick(random)];
    // Every other line is bytes that happen to be the UTF-8 of CP437 text.
    if (posts.size() % 2 == 1) line = platform::Cp437ToUtf8Line(line).substr(0, 79);
    posts.emplace_back(platform::WithoutCutCharacter(line));
  }
  for (size_t i = 0; i < posts.size(); ++i) {
    ASSERT_TRUE(scrawlx::StoreWallLine(posts[i]).Stored);
    scrawlx::WallLines wall = scrawlx::ReadWall().Lines;
    for (size_t back = 0; back < 17 && back <= i; ++back)
      ASSERT_EQ(wall[16 - back], posts[i - back]) << "post " << i - back << " read after post " << i;
  }
}

TEST_F(WallFileTest, CallerNamesAreCleanedAsPostsAre) {
  EXPECT_EQ(scrawlx::WallPost("hi", " \x1B[2J\x07JOHN\x7F Doe\x0C "), "hi - ([2jjohn doe)");
  // CP437's capitals are lowered as A-Z are: "CAFÉ ÉTÉ" by "ZOË ÜNAL".
  EXPECT_EQ(scrawlx::WallPost(scrawlx::CleanPost("CAF\x90 \x90T\x90"), "ZO\x89 \x9ANAL"),
            "caf\x82 \x82t\x82 - (zo\x89 \x81nal)");
}

}  // namespace
