#include "platform/log_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "scratch_dir.h"

namespace {

// AppendLogLine's answer, run in a child so that a call that blocks fails
// the test after `ms` instead of hanging it; nothing when it blocked.
std::optional<std::string> AppendWithin(const std::string& path, const std::string& line, int ms) {
  int result[2];
  if (pipe(result) != 0) return std::nullopt;
  pid_t child = fork();
  if (child == 0) {
    std::string error = platform::AppendLogLine(path, line);
    _exit(write(result[1], error.data(), error.size()) < 0 ? 1 : 0);
  }
  close(result[1]);
  pollfd done{result[0], POLLIN, 0};
  std::optional<std::string> answer;
  if (poll(&done, 1, ms) == 1) {
    answer.emplace();
    char buf[256];
    for (ssize_t n; (n = read(result[0], buf, sizeof buf)) > 0;) answer->append(buf, static_cast<size_t>(n));
  }
  close(result[0]);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return answer;
}

TEST(LogFile, AppendsALineToAFileAndMakesIt) {
  testing_files::ScratchDir dir;
  ASSERT_EQ(platform::AppendLogLine(dir / "calls.log", "one"), "");
  ASSERT_EQ(platform::AppendLogLine(dir / "calls.log", "two"), "");
  EXPECT_EQ(dir.Read("calls.log"), "one\ntwo\n");
}

// A FIFO never holds the door up: without a reader, or with one that does
// not read, the line is lost and the answer says why; with a reader that
// reads, the line goes through.
TEST(LogFile, AFifoNeverBlocks) {
  enum class Reader { None, Stalled, Reading };
  struct Case {
    Reader reader;
    std::string want;
  };
  const Case cases[] = {
      {Reader::None, "No such device or address"},
      {Reader::Stalled, "Resource temporarily unavailable"},
      {Reader::Reading, ""},
  };
  for (const Case& c : cases) {
    testing_files::ScratchDir dir;
    const std::string fifo = dir / "calls.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = c.reader == Reader::None ? -1 : open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    int filler = c.reader == Reader::Stalled ? open(fifo.c_str(), O_WRONLY | O_NONBLOCK) : -1;
    const std::string block(4096, 'x');
    while (filler >= 0 && write(filler, block.data(), block.size()) > 0) {
    }
    EXPECT_EQ(AppendWithin(fifo, "a call", 1500), c.want) << static_cast<int>(c.reader);
    if (c.reader == Reader::Reading) {
      char got[16] = {};
      EXPECT_EQ(read(reader, got, sizeof got), 7);
      EXPECT_STREQ(got, "a call\n");
    }
    if (filler >= 0) close(filler);
    if (reader >= 0) close(reader);
  }
}

}  // namespace
