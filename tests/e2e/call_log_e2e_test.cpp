// One configuration for every node: each node's drop file and number come
// from the command line, and every call leaves one line in the shared call
// log saying who called, how and how the call ended.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using e2e::Session;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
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
  const std::string stamp = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d )";
  const char* want[] = {
      R"(node=1 caller="Ann One" via=socket end=quit posts=1 seconds=\d+)",
      R"(node=2 caller="BOB TWO" via=socket end=carrier posts=0 seconds=\d+)",
      R"(node=2 caller="BOB TWO" via=socket end=hangup posts=0 seconds=\d+)",
      R"(node=3 caller="" via=socket end=error posts=0 seconds=0 message="node3/door.sys Not Found!")",
  };
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(std::regex_match(lines[i], std::regex(stamp + want[i]))) << lines[i];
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
  EXPECT_TRUE(std::regex_search(lines[0], std::regex(R"( end=quit posts=0 seconds=\d+ store="SCRAWLX.DAT: post not stored[^"]*"$)")))
      << lines[0];
}

}  // namespace
