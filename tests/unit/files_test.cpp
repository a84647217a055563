/*
 * Checks file access in the DOS manner over a case-sensitive file system: finding paths whatever
 * their case, matching wildcards, reading files by line or by raw piece, and logging without
 * writing into the caller's own stream. Tests that touch files build their own tree in a
 * ScratchDir, then ask for it in another spelling, so the lookup is exercised on the way to the
 * reads too.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/fexist.h"
#include "platform/stop_signal.h"
#include "scratch_dir.h"

namespace {

using testing_files::ScratchDir;

class NameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("Node1/door.sys", "x");
    dir.Write("Node1/DORINFO1.DEF", "x");
    dir.Write("Node1/readme", "x");
    dir.Write("Node1/notes.txt", "x");
    // A directory that looks like a text file, so that a lookup which accepts directories can be
    // told from one that wants files only.
    dir.MakeDir("Node1/subdir.txt");
  }
  ScratchDir dir;
};

TEST_F(NameTest, EveryComponentMatchesWithoutRegardToCase) {
  EXPECT_EQ(platform::ResolvePath(dir / "NODE1/DOOR.SYS"), dir / "Node1/door.sys");
  EXPECT_EQ(platform::ResolvePath(dir / "node1\\Door.Sys"), dir / "Node1/door.sys");
  EXPECT_EQ(platform::ResolvePath(dir / "node1//door.sys"), dir / "Node1/door.sys");
  EXPECT_EQ(platform::ResolvePath(dir / "NODE1/SUBDIR.TXT"), dir / "Node1/subdir.txt");
  EXPECT_FALSE(platform::ResolvePath(dir / "NODE2/DOOR.SYS"));
  EXPECT_FALSE(platform::ResolvePath(dir / "NODE1/DOOR.SYS/X"));
  EXPECT_FALSE(platform::ResolvePath(""));
  // The explicit length of 16 keeps the NUL and the x after it; a lookup that stopped at the NUL
  // would wrongly find door.sys.
  EXPECT_FALSE(platform::ResolvePath(dir / std::string("node1/door.sys\0x", 16)));
}

TEST_F(NameTest, ExactNameWinsOverCaseVariants) {
  dir.Write("Node1/DOOR.SYS", "upper");
  EXPECT_EQ(platform::ResolvePath(dir / "Node1/DOOR.SYS"), dir / "Node1/DOOR.SYS");
  EXPECT_EQ(platform::ResolvePath(dir / "Node1/door.sys"), dir / "Node1/door.sys");
  // Neither entry is spelled this way, so the lower first byte decides: D is 0x44 and d is 0x64.
  EXPECT_EQ(platform::ResolvePath(dir / "Node1/Door.sys"), dir / "Node1/DOOR.SYS");  // byte order
}

TEST_F(NameTest, FileExistsFindsFilesOnlyWithWildcardsAndNoLengthLimit) {
  struct Case {
    std::string name;
    int16_t exists;
  } cases[] = {
      {"NODE1/DOOR.SYS", 1},  {"node1\\dorinfo1.def", 1}, {"NODE1/DORINFO?.DEF", 1},
      {"NODE1/DORINFO1?.DEF", 1},  // ? matches nothing at the end of a part
      {"NODE1/D?RINFO.DEF", 0},    {"NODE1/*.SYS", 1},         {"NODE1/DOOR*.XYZ", 0},
      {"NODE1/*", 1},              // readme has no extension
      {"NODE1/*.*", 1},            {"NODE1/SUBDIR.TXT", 0},    // a directory never matches
      {"NODE1/SUBDIR.*", 0},       {"NODE1", 0},               {"NODE1/", 0},
      {"NODE9/*.*", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(scrawlx::FileExists(dir / c.name), c.exists) << c.name;
  EXPECT_EQ(scrawlx::FileExists(""), 0);

  std::string deep = "a-rather-long-directory-name-for-the-board/another-long-directory-name/WALL.CFG";
  dir.Write(deep, "x");
  // Guards the test itself: the path must really be longer than 64 characters, or the next check
  // would prove nothing.
  ASSERT_GT((dir / deep).size(), 64u);
  EXPECT_EQ(scrawlx::FileExists(dir / deep), 1);
}

TEST(DosNameMatches, NameAndExtensionMatchApart) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "a.txt", true},        {"*.*", "readme", true},      {"*", "readme", true},
      {"*", "a.txt", false},         {"*.TXT", "notes.txt", true}, {"A*Z.TXT", "abc.txt", true},
      {"?.TXT", "ab.txt", false},    {"??.TXT", "a.txt", true},    {"A?C", "abc", true},
      {"A?C", "ac", false},          {"*.T?", "x.t", true},        {"*.GZ", "x.tar.gz", true},
      {"NOTES.TXT", "Notes.Txt", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::DosNameMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

std::vector<std::string> AllLines(const std::string& path) {
  return platform::ReadTextLines(path, SIZE_MAX);
}

TEST(TextFile, LinesEndWithCrLfOrLfAndAnyBytesAreKept) {
  ScratchDir dir;
  using V = std::vector<std::string>;
  struct Case {
    std::string content;
    V lines;
  } cases[] = {
      {"", {}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},
      {"\r\n\r\n", {"", ""}},
      {"a\rb\r\n", {"a\rb"}},
      {std::string("n\0l\x1A\xFF\r\n", 7), {std::string("n\0l\x1A\xFF", 5)}},
  };
  for (const Case& c : cases) {
    dir.Write("t.txt", c.content);
    EXPECT_EQ(AllLines(dir / "T.TXT"), c.lines) << c.content;
  }
}

TEST(TextFile, LongLinesAcrossReadsAndFilesThatAreNotRegular) {
  ScratchDir dir;
  std::string mega(1 << 20, 'm');
  // The second line is as long as the first but ends in x, so a line repeated from an old buffer
  // would show.
  dir.Write("big", mega + "\r\n" + mega.substr(1) + "x\r" + "\n" + "end");
  EXPECT_EQ(AllLines(dir / "big"), (std::vector<std::string>{mega, mega.substr(1) + "x", "end"}));

  dir.MakeDir("adir");
  platform::TextFile d(dir / "adir");
  EXPECT_FALSE(d.IsOpen());
  // Filled beforehand to show that a failed read also empties the caller's string.
  std::string line = "stale";
  EXPECT_FALSE(d.ReadLine(line));
  EXPECT_EQ(line, "");
  EXPECT_TRUE(AllLines(dir / "missing").empty());
}

TEST(TextFile, BytesComeAsTheyAreInWholePiecesAcrossReads) {
  ScratchDir dir;
  std::string bytes(70000, 'b');
  // The nine bytes, the last being the literal's own terminating NUL, fill offsets 65530 to 65538,
  // which puts a CR at 65535 and its LF at 65536.
  bytes.replace(65530, 9, std::string("\r\n\0\x1A\xFF\r\n\r", 9));  // across the first read's end
  dir.Write("f.bin", bytes);
  platform::TextFile file(dir / "F.BIN");
  std::string got;
  char piece[12];
  while (size_t n = file.ReadBytes(piece)) {
    got.append(piece, n);
    // Only the last piece may be short: 70,000 bytes make 5,833 pieces of 12 and one of 4.
    if (got.size() < bytes.size()) {
      ASSERT_EQ(n, sizeof piece) << "a short piece at " << got.size();
    }
  }
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(platform::TextFile(dir / "missing").ReadBytes(piece), 0u);
}

TEST(LogLine, SkipsStandardErrorWhenItIsTheCallersStream) {
  testing::internal::CaptureStderr();
  platform::LogLine("for the log", std::vector<int>{});
  // Descriptor 2 is standard error, so listing it as the caller's must suppress the line.
  platform::LogLine("not for the caller", std::vector<int>{2});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "for the log\n");
}

}  // namespace
