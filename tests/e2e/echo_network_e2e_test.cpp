// Two boards on 127.0.0.1 sharing the wall through the real parts: each a
// directory with its own address, its tosser's settings with the echo area
// in JAM form and its mailer's on a port of its own with a session password
// for the other. A caller on one board posts; the tosser scans, the mailer
// polls the other board, whose tosser tosses; a caller there sees the line.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "doorkit/echo/echo_exchange.h"
#include "doorkit/echo/echo_lines_internal.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using e2e::Session;
using e2e::Trim;

bool Installed(const char* program) {
  for (const char* dir : {"/usr/bin/", "/usr/sbin/", "/usr/local/bin/"})
    if (access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Runs `args` to its end (at most `ms`), standard output and error to
// `log`; its exit status, or -1 when it had to be killed.
int RunTool(const std::vector<std::string>& args, const fs::path& log, int ms = 30000) {
  pid_t pid = fork();
  if (pid == 0) {
    FILE* out = std::fopen(log.c_str(), "a");
    if (out) {
      dup2(fileno(out), 1);
      dup2(fileno(out), 2);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int FreePort() {
  int port = 0;
  int fd = e2e::ListenOnLoopback(1, port);
  close(fd);
  return port;
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// One board: the door's directory with its wall, the echo area, the
// tosser's and the mailer's settings and spool directories.
struct Board {
  Board(std::string name, std::string address, int port) : Name(std::move(name)), Address(std::move(address)), Port(port) {
    Dir.Config("DORINFO1.DEF");
    Dir.Dorinfo("JOHN", "DOE");
    for (const char* sub : {"in", "insecure", "tmpin", "out", "tmp", "pkt", "msg", "write"}) fs::create_directories(Root() / sub);
  }
  fs::path Root() const { return Dir.Base() / "ftn"; }
  std::string Area() const { return (Root() / "msg" / "wall").string(); }
  fs::path Log() const { return Root() / "tools.log"; }
  void Configure(const Board& other) {
    const std::string r = Root().string();
    WriteText(Root() / "prefs",
              "SYSOP \"Sysop\"\nLOGFILE \"" + r + "/crashmail.log\"\nLOGLEVEL 6\nDUPEFILE \"" + r +
                  "/dupes\" 200\nDUPEMODE BAD\nDEFAULTZONE 21\nINBOUND \"" + r + "/in\"\nOUTBOUND \"" + r +
                  "/out\"\nTEMPDIR \"" + r + "/tmp\"\nCREATEPKTDIR \"" + r + "/tmp\"\nPACKETDIR \"" + r +
                  "/pkt\"\nSTATSFILE \"" + r + "/stats\"\nAKA " + Address + "\nDOMAIN \"fsxnet\"\nNODE " +
                  other.Address + " \"\" \"\"\nAREA \"BAD\" " + Address + " JAM \"" + r + "/msg/bad\"\nAREA \"WALL\" " +
                  Address + " JAM \"" + Area() + "\"\nEXPORT " + other.Address + "\n");
    WriteText(Root() / "binkd.conf",
              "domain fsxnet " + r + "/out 21\naddress " + Address + "@fsxnet\nsysname \"" + Name +
                  "\"\nsysop \"Sysop\"\nlocation \"Loopback\"\nnodeinfo 115200,TCP,BINKP\niport " +
                  std::to_string(Port) + "\nbindaddr 127.0.0.1\ninbound " + r + "/in\ninbound-nonsecure " + r +
                  "/insecure\ntemp-inbound " + r + "/tmpin\nlog " + r + "/binkd.log\npid-file " + r +
                  "/binkd.pid\nnode " + other.Address + "@fsxnet 127.0.0.1:" + std::to_string(other.Port) +
                  " wallpass\n");
  }
  int Tosser(const std::string& command) {
    return RunTool({"crashmail", "SETTINGS", (Root() / "prefs").string(), command}, Log());
  }
  std::vector<std::string> Door() const {
    return {"scrawlx.cfg", "--echo=" + Area(), "--address=" + Address, "--board=" + Name};
  }
  std::vector<std::string> Wall() const { return Dir.Lines("SCRAWLX.DAT"); }

  std::string Name, Address;
  int Port;
  e2e::DoorDir Dir;
};

// The mailer serving a board, stopped at the end.
class Mailer {
 public:
  explicit Mailer(const Board& board) {
    pid_ = fork();
    if (pid_ == 0) {
      FILE* out = std::fopen(board.Log().c_str(), "a");
      if (out) dup2(fileno(out), 1), dup2(fileno(out), 2);
      execlp("binkd", "binkd", "-s", (board.Root() / "binkd.conf").c_str(), nullptr);
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // until it listens
  }
  ~Mailer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_;
};

class EchoNetworkE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("crashmail") || !Installed("binkd")) GTEST_SKIP() << "crashmail and binkd are not installed";
    a = std::make_unique<Board>("Board A", "21:1/101", FreePort());
    b = std::make_unique<Board>("Board B", "21:1/102", FreePort());
    a->Configure(*b);
    b->Configure(*a);
  }
  // The tosser scans `from`, its mailer calls `to`, whose tosser tosses.
  void Exchange(Board& from, Board& to) {
    ASSERT_EQ(from.Tosser("SCAN"), 0);
    {
      Mailer serving(to);
      ASSERT_EQ(RunTool({"binkd", "-p", "-P", to.Address, (from.Root() / "binkd.conf").string()}, from.Log()), 0);
    }
    ASSERT_EQ(to.Tosser("TOSS"), 0);
  }
  static std::unique_ptr<Session> Call(const Board& board) {
    auto s = std::make_unique<Session>(Session::Door(board.Dir, board.Door()));
    EXPECT_TRUE(s->WaitRow(22, "wall?  yah  nah")) << s->Received();
    return s;
  }
  static void Post(Session& s, const std::string& text) {
    s.Send(" ");
    s.WaitQuiet();
    s.Send("\r");
    ASSERT_TRUE(s.WaitRow(22, "(john doe) - "));
    s.Send(text + "\r");
    ASSERT_TRUE(s.WaitRow(22, "wall?  yah  nah"));
  }
  static void Hangs(Session& s) {
    s.Send("\r");
    EXPECT_EQ(s.WaitExit(), 0);
  }
  static int Count(const std::vector<std::string>& wall, const std::string& line) {
    return static_cast<int>(std::count(wall.begin(), wall.end(), line));
  }
  // The wall as a caller sees it: rows 4 to 20.
  static std::vector<std::string> Shown(Session& s) {
    std::vector<std::string> rows;
    for (int row = 4; row <= 20; ++row) rows.push_back(Trim(s.Row(row)));
    return rows;
  }
  std::unique_ptr<Board> a, b;
};

TEST_F(EchoNetworkE2e, APostOnEachBoardReachesTheOtherWithWriterAndBoard) {
  auto callerA = Call(*a);
  Post(*callerA, "hello from a");
  Hangs(*callerA);
  Exchange(*a, *b);
  auto callerB = Call(*b);
  EXPECT_EQ(Shown(*callerB).back(), "hello from a - (john doe@board a)") << b->Dir.StderrText();
  Post(*callerB, "hello from b");
  Hangs(*callerB);
  Exchange(*b, *a);
  auto again = Call(*a);
  EXPECT_EQ(Shown(*again).back(), "hello from b - (john doe@board b)") << a->Dir.StderrText();
  Hangs(*again);
  // Each board's own post is on its own wall once.
  EXPECT_EQ(Count(a->Wall(), "hello from a - (john doe)"), 1);
  EXPECT_EQ(Count(a->Wall(), "hello from b - (john doe@board b)"), 1);
  EXPECT_EQ(Count(b->Wall(), "hello from b - (john doe)"), 1);
  EXPECT_EQ(Count(b->Wall(), "hello from a - (john doe@board a)"), 1);
  EXPECT_EQ(a->Dir.StderrText() + b->Dir.StderrText(), "");
}

TEST_F(EchoNetworkE2e, AUtf8PacketShowsRightAndAMessageInTheAreaTwiceShowsOnce) {
  // A packet from board B as the tosser's own tool writes one, in UTF-8.
  WriteText(b->Root() / "text", "\x01" "CHRS: UTF-8 4\rgr\xC3\xBC\xC3\x9F" "e, \xC3\xA0 bient\xC3\xB4t\r");
  ASSERT_EQ(RunTool({"crashwrite", "DIR", (a->Root() / "in").string(), "FROMNAME", "J\xC3\xB6rg", "FROMADDR", b->Address,
                 "AREA", "WALL", "ORIGIN", "Board B", "TEXT", (b->Root() / "text").string()},
                a->Log()),
            0);
  ASSERT_EQ(a->Tosser("TOSS"), 0);
  // The same message appended again, as a second toss would not.
  {
    doorkit::JamArea area(a->Area(), doorkit::JamArea::Use::Append);
    ASSERT_EQ(area.Lock(1000), "");
    doorkit::JamRead first = area.Read(area.First());
    ASSERT_EQ(first.Is, doorkit::JamRead::Kind::Message) << first.Fault;
    ASSERT_EQ(area.Append(first.Message), "");
  }
  auto caller = Call(*a);
  std::vector<std::string> shown = Shown(*caller);
  EXPECT_EQ(shown.back(), "grüße, à bientôt - (jörg@board b)");
  EXPECT_EQ(Count(shown, shown.back()), 1);
  Hangs(*caller);
}

// Nodes of one board posting at once: every post in the area once; after
// the exchange the other board's wall holds all 17, each once, in order.
TEST_F(EchoNetworkE2e, SeventeenNodesPostingAtOnceReachTheOtherBoardEachOnce) {
  std::vector<std::unique_ptr<Session>> nodes;
  for (int n = 0; n < 17; ++n) nodes.push_back(Call(*a));
  for (auto& s : nodes) s->Send(" ");
  for (auto& s : nodes) s->WaitQuiet();
  for (auto& s : nodes) s->Send("\r");
  for (auto& s : nodes) ASSERT_TRUE(s->WaitRow(22, "(john doe) - "));
  for (int n = 0; n < 17; ++n) nodes[n]->Send("node " + std::to_string(n + 1) + "\r");
  for (auto& s : nodes) ASSERT_TRUE(s->WaitRow(22, "wall?  yah  nah"));
  for (auto& s : nodes) Hangs(*s);
  std::vector<std::string> order;
  {
    doorkit::JamArea area(a->Area(), doorkit::JamArea::Use::Read);
    ASSERT_EQ(area.Count(), 17u);
    for (uint32_t n = area.First(); n < area.First() + area.Count(); ++n)
      order.push_back(doorkit::LineFromMessage(area.Read(n).Message)->Text + " - (john doe@board a)");
  }
  EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), 17u);
  Exchange(*a, *b);
  auto caller = Call(*b);
  EXPECT_EQ(Shown(*caller), order);
  Hangs(*caller);
}

// A door killed at each step of an append leaves an area the tosser reads
// and scans, and that the door reads.
TEST_F(EchoNetworkE2e, AnAppendKilledAtAnyStepLeavesAnAreaTheTosserReads) {
  using doorkit::JamStep;
  doorkit::EchoPost post{"john doe", "before", "Board A", {21, 1, 101, 0}, 1, "scrawlx 2.0", 0};
  for (JamStep step : {JamStep::Text, JamStep::Header, JamStep::Index, JamStep::BaseHeader}) {
    SCOPED_TRACE(static_cast<int>(step));
    ASSERT_EQ(doorkit::PostEchoLine(a->Area(), post, 1000), "");
    pid_t writer = fork();
    if (writer == 0) {
      doorkit::JamArea area(a->Area(), doorkit::JamArea::Use::Append);
      area.Lock(1000);
      doorkit::JamMessage m = doorkit::EchoMessage(post);
      area.Append(m, [&](JamStep s) {
        if (s == step) raise(SIGKILL);
      });
      _exit(0);
    }
    waitpid(writer, nullptr, 0);
    fs::remove(a->Root() / "crashmail.log");
    ASSERT_EQ(a->Tosser("SCAN"), 0);
    std::ifstream log(a->Root() / "crashmail.log");
    std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_EQ(text.find("Failed"), std::string::npos) << text;
    EXPECT_NE(text.find("exported"), std::string::npos) << text;
    doorkit::EchoTake take = doorkit::TakeNewLines(a->Area(), {}, {21, 1, 102, 0}, 17);
    EXPECT_TRUE(take.Checked) << take.Fault;
  }
}

}  // namespace
