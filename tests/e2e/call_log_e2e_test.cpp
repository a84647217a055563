// One configuration for every node: each node's drop file and number come
// from the command line, and every call leaves one line in the shared call
// log saying who called, how and how the call ended.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using e2e::Session;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether a log line fits a pattern in which # is one digit, * one or more
// digits, ~ a + or -, and ? any run of characters (in place of <regex>,
// whose instantiations draw false warnings from GCC in sanitized builds).
bool Fits(std::string_view line, std::string_view pattern) {
  if (pattern.empty()) return line.empty();
  auto digit = [&](size_t i) { return i < line.size() && line[i] >= '0' && line[i] <= '9'; };
  switch (pattern[0]) {
    case '#': return digit(0) && Fits(line.substr(1), pattern.substr(1));
    case '~': return !line.empty() && (line[0] == '+' || line[0] == '-') && Fits(line.substr(1), pattern.substr(1));
    case '*':
      for (size_t n = 1; digit(n - 1); ++n)
        if (Fits(line.substr(n), pattern.substr(1))) return true;
      return false;
    case '?':
      for (size_t n = 0; n <= line.size(); ++n)
        if (Fits(line.substr(n), pattern.substr(1))) return true;
      return false;
    default: return !line.empty() && line[0] == pattern[0] && Fits(line.substr(1), pattern.substr(1));
  }
}

TEST(CallLogPattern, FitsDigitsSignsAndRuns) {
  EXPECT_TRUE(Fits("2026-12-24T21:04:05+01:00 x=17", "####-##-##T##:##:##~##:## x=*"));
  EXPECT_TRUE(Fits("a-05 end", "a~## ?"));
  EXPECT_FALSE(Fits("x=", "x=*"));
  EXPECT_FALSE(Fits("x=1y", "x=*"));
  EXPECT_FALSE(Fits("2026-1-24", "####-##-##"));
}

class CallLog : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Config("line 1 is not read when --dropfile is given");
    fs::create_directories(dir.Path() / "node1");
    fs::create_directories(dir.Path() / "node2");
    std::string doorSys = "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nAnn One\r\n";
    for (int line = 11; line <= 19; ++line) doorSys += (line == 19 ? "60" : "x") + std::string("\r\n");
    dir.Write("node1/DOOR.SYS", doorSys + "GR\r\n");
    dir.Write("node2/dorinfo2.def", "BOARD\r\nTEST\r\nSYSOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n 0\r\nBOB\r\nTWO\r\n"
                                    "TOWN\r\n1\r\n100\r\n60\r\n");
  }

  std::unique_ptr<Session> Call(int node, const std::string& dropFile) {
    auto s = std::make_unique<Session>(Session::Door(
        dir, {"scrawlx.cfg", "--dropfile=" + (dir.Path() / dropFile).string(), "--node=" + std::to_string(node),
              "--log=" + Log()}));
    EXPECT_TRUE(s->WaitRow(22, "wall?  yah  nah")) << s->Received();
    return s;
  }
  // Chooses "yah" and waits for the input line that names the caller.
  void OpenInputLine(Session& s, const std::string& name) {
    s.Send(" \r");
    EXPECT_TRUE(s.WaitRow(22, "(" + name + ") - ")) << s.Row(22);
  }
  std::string Log() const { return (dir.Base() / "calls.log").string(); }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::string text = ReadText(dir.Base() / "calls.log");
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }

  e2e::DoorDir dir;
};

TEST_F(CallLog, TwoNodesOneConfigurationOneLinePerCall) {
  {  // node 1 posts and answers "nah"
    auto s = Call(1, "node1/DOOR.SYS");
    OpenInputLine(*s, "ann one");
    s->Send("hello from one\r");
    ASSERT_TRUE(s->WaitUntil([&] { return s->Row(20).find("hello from one") != std::string::npos; }));
    ASSERT_TRUE(s->WaitRow(22, "wall?  yah  nah"));
    s->WaitQuiet();
    s->Send("\r");
    EXPECT_EQ(s->WaitExit(), 0);
  }
  {  // node 2's caller hangs up at the bar
    auto s = Call(2, "node2/dorinfo2.def");
    OpenInputLine(*s, "bob two");
    s->HangUp();
    EXPECT_EQ(s->WaitExit(), 0);
  }
  {  // the board sends SIGHUP
    auto s = Call(2, "node2/dorinfo2.def");
    kill(s->Pid(), SIGHUP);
    EXPECT_EQ(s->WaitExit(), 0);
  }
  {  // a drop file that is not there: a start-up error
    Session s(Session::Door(dir, {"scrawlx.cfg", "--dropfile=node3/door.sys", "--node=3", "--log=" + Log()}));
    EXPECT_EQ(s.WaitExit(), 1);
    EXPECT_EQ(s.Received(), "");
  }

  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 4u) << ReadText(dir.Base() / "calls.log");
  const std::string stamp = "####-##-##T##:##:##~##:## ";
  const char* want[] = {
      R"(node=1 caller="Ann One" via=socket end=quit posts=1 seconds=*)",
      R"(node=2 caller="BOB TWO" via=socket end=carrier posts=0 seconds=*)",
      R"(node=2 caller="BOB TWO" via=socket end=hangup posts=0 seconds=*)",
      R"(node=3 caller="" via=socket end=error posts=0 seconds=0 message="node3/door.sys Not Found!")",
  };
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(Fits(lines[i], stamp + want[i])) << lines[i];
  EXPECT_NE(dir.Read("SCRAWLX.DAT").find("hello from one - (ann one)"), std::string::npos);
}

TEST_F(CallLog, ALogThatCannotBeWrittenCostsALineOnStandardErrorOnly) {
  Session s(Session::Door(dir, {"scrawlx.cfg", "--dropfile=" + (dir.Path() / "node1/DOOR.SYS").string(),
                                "--log=" + (dir.Base() / "no/such/dir/calls.log").string()}));
  ASSERT_TRUE(s.WaitRow(22, "wall?  yah  nah"));
  s.WaitQuiet();
  s.Send("\r");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(dir.StderrText(), "scrawlx: cannot write the call log " + (dir.Base() / "no/such/dir/calls.log").string() +
                                  ": No such file or directory\n");
}

}  // namespace

namespace {

TEST_F(CallLog, APostNotStoredSaysWhyInTheLog) {
  fs::create_directories(dir.Path() / "SCRAWLX.DAT");  // a wall that can be neither read nor stored
  auto s = Call(1, "node1/DOOR.SYS");
  OpenInputLine(*s, "ann one");
  s->ClearReceived();
  s->Send("lost words\r");
  ASSERT_TRUE(s->WaitUntil([&] { return s->Received().find("not stored") != std::string::npos; }));
  ASSERT_TRUE(s->WaitRow(22, "wall?  yah  nah"));
  s->WaitQuiet();
  s->Send("\r");
  EXPECT_EQ(s->WaitExit(), 0);
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(Fits(lines[0], R"(? end=quit posts=0 seconds=* store="SCRAWLX.DAT: post not stored?")"))
      << lines[0];
}

}  // namespace
