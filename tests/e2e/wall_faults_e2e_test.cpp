// The wall door under faults a careless sysop or a hostile caller brings:
// a wall that cannot be read or stored, walls edited by hand, a huge time
// grant, and signals while the door is stuck in a send or a lock wait.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "wall_fixture.h"

namespace {

using e2e::Session;
using e2e::Trim;

// The wall's fixture, with the caller's stream to choose and a line typed
// without waiting for the wall to come back.
class WallFaultsE2e : public e2e::WallFixture {
 protected:
  Session& Start(e2e::Link via = e2e::Link::Socket) {
    return WallFixture::Start(Session::Door(dir, {"scrawlx.cfg"}, via));
  }
  // "yah", then `text` and Enter at the input line.
  void Type(const std::string& text) {
    Session& s = *session;
    s.Send(" \r");
    ASSERT_TRUE(s.WaitRow(22, "(john doe) - "));
    s.ClearReceived();
    s.Send(text + "\r");
  }
  void EndCall() {
    session->Send("\r");
    EXPECT_EQ(session->WaitExit(), 0);
  }
};

// Whether the process has ended (a zombie) within `ms`, without reaping
// it and without reading what it sent.
bool EndsWithin(pid_t pid, int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t paren = line.rfind(')');
    if (paren == std::string::npos || line.substr(paren + 2, 1) == "Z") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST_F(WallFaultsE2e, AWallThatCannotBeReadIsShownAsFarAsItGoesAndNeverStoredOver) {
  std::filesystem::create_directory(dir.Path() / "SCRAWLX.DAT");
  dir.Write("SCRAWLX.DAT/old", "a directory where the wall should be");
  Session& s = Start();
  EXPECT_EQ(Trim(s.Row(23)), "the wall could not be read - posts are not stored for now");
  Post("hello");
  EXPECT_EQ(Trim(s.Row(23)), "your line was not stored - the wall could not be written");
  Post("again");
  EndCall();
  EXPECT_EQ(dir.Read("SCRAWLX.DAT/old"), "a directory where the wall should be");
  EXPECT_EQ(dir.StderrText(),
            "scrawlx: SCRAWLX.DAT: cannot be read: Is a directory\n"
            "scrawlx: SCRAWLX.DAT: post not stored: cannot be read: Is a directory\n"
            "scrawlx: SCRAWLX.DAT: post not stored: cannot be read: Is a directory\n");
}

// A full disk: the new wall does not fit, the old one stays whole.
TEST_F(WallFaultsE2e, AStoreThatFailsTellsTheCallerAndTheLog) {
  std::string wall;
  for (int i = 1; i <= 17; ++i) wall += "line " + std::to_string(i) + std::string(40, '.') + "\r\n";
  dir.Write("SCRAWLX.DAT", wall);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small{600, saved.rlim_max};
  signal(SIGXFSZ, SIG_IGN);  // the door inherits both
  setrlimit(RLIMIT_FSIZE, &small);
  session = std::make_unique<Session>(Session::Door(dir, {"scrawlx.cfg"}));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);
  ASSERT_TRUE(WaitForBar());
  EXPECT_EQ(Trim(session->Row(23)), "");
  Post("lost to a full disk");
  EXPECT_EQ(Trim(session->Row(23)), "your line was not stored - the wall could not be written");
  EXPECT_EQ(Trim(session->Row(20)), "line 17" + std::string(40, '.'));
  EndCall();
  EXPECT_EQ(dir.Read("SCRAWLX.DAT"), wall);
  EXPECT_EQ(dir.StderrText(), "scrawlx: SCRAWLX.DAT: post not stored: File too large\n");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"DORINFO1.DEF", "SCRAWLX.DAT", "scrawlx.cfg"}));
}

TEST_F(WallFaultsE2e, HandEditedWallsShowSeventeenLinesCutToTheScreen) {
  std::string wall = std::string(300, 'x') + "\r";
  for (int i = 2; i <= 17; ++i) wall += "line " + std::to_string(i) + "\r";
  dir.Write("SCRAWLX.DAT", wall);
  Session& s = Start();
  EXPECT_EQ(s.Row(4).substr(0, 80), std::string(79, 'x') + " ");
  for (int i = 2; i <= 17; ++i) EXPECT_EQ(Trim(s.Row(i + 3)), "line " + std::to_string(i));
  Post("new");
  EXPECT_EQ(Trim(s.Row(4)), "line 2") << "the oldest line fell off, none of the others";
  EXPECT_EQ(Trim(s.Row(20)), "new - (john doe)");
  EndCall();
  EXPECT_EQ(dir.Lines("SCRAWLX.DAT").size(), 17u);
}

TEST_F(WallFaultsE2e, AHugeTimeGrantGivesANormalCall) {
  dir.Write("DORINFO1.DEF",
            "TEST BOARD\r\nTEST\r\nSYSOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n 0\r\nJOHN\r\nDOE\r\nTESTVILLE\r\n1\r\n100\r\n"
            "3000000\r\n");
  Session& s = Start();
  s.WaitQuiet(500);
  EXPECT_FALSE(s.PeerClosed());
  Post("still here");
  EXPECT_EQ(Trim(s.Row(20)), "still here - (john doe)");
  EndCall();
}

// A caller who stopped reading holds the door in a send; a stop signal
// ends it at once all the same, with the exit status of a normal end and
// the caller's terminal put back.
TEST_F(WallFaultsE2e, AStopSignalEndsADoorStuckInAStalledSend) {
  const struct {
    int sig;
    e2e::Link via;
    size_t keys;
  } cases[] = {
      {SIGTERM, e2e::Link::Socket, 20000},
      {SIGHUP, e2e::Link::Socket, 20000},
      {SIGINT, e2e::Link::Pty, 2000},
      {SIGQUIT, e2e::Link::Pty, 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    Session& s = Start(c.via);
    s.Send(std::string(c.keys, ' '));  // each redraws the bar; the caller reads none of it
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_FALSE(EndsWithin(s.Pid(), 0));
    kill(s.Pid(), c.sig);
    EXPECT_TRUE(EndsWithin(s.Pid(), 1500)) << "the door waited out the stall";
    EXPECT_EQ(s.WaitExit(), 0);
    if (c.via == e2e::Link::Pty) {
      EXPECT_EQ(s.TerminalMode(), s.TerminalModeAtStart());
    }
  }
}

TEST_F(WallFaultsE2e, AStopSignalEndsTheWaitForTheWallsLock) {
  Session& s = Start();
  const std::string before = dir.Read("SCRAWLX.DAT");
  int held = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);  // another node is storing
  Type("waits for the lock");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(s.Pid(), SIGINT);
  EXPECT_TRUE(EndsWithin(s.Pid(), 1500)) << "the door waited out the lock";
  EXPECT_EQ(s.WaitExit(), 0);
  close(held);
  EXPECT_EQ(dir.Read("SCRAWLX.DAT"), before);
}

// Signals that nobody handles still end the door, after it put the
// caller's terminal back.
TEST_F(WallFaultsE2e, AFatalSignalRestoresTheCallersTerminal) {
  for (int sig : {SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(strsignal(sig));
    Session& s = Start(e2e::Link::Pty);
    ASSERT_NE(s.TerminalMode(), s.TerminalModeAtStart());
    kill(s.Pid(), sig);
    EXPECT_EQ(s.WaitExit(), -1);
    EXPECT_EQ(s.TerminalMode(), s.TerminalModeAtStart());
  }
}

}  // namespace
