// The wall door under a hostile or hasty caller's input: a line typed
// ahead and the connection closed right after it, a flood while the door
// asks the caller's terminal about its encoding.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::DoorDir;
using e2e::Session;

// One caller of many at once, each on a wall of his own.
struct Caller {
  explicit Caller(bool mute = false) {
    dir.Config("DORINFO1.DEF");
    dir.Dorinfo("JOHN", "DOE");
    e2e::Launch launch = Session::Door(dir, {"scrawlx.cfg", "--log=" + (dir.Base() / "calls.log").string()});
    launch.Mute = mute;
    session = std::make_unique<Session>(launch);
  }
  DoorDir dir;
  std::unique_ptr<Session> session;
};

// Enter came before the hang-up, so the line is the caller's post: stored,
// counted in the log, and the call ends as a lost carrier. The callers
// overlap so that their doors' pauses after the hang-up do too.
TEST(InputFaultsE2e, ALineTypedAheadOfAHangUpIsStored) {
  std::vector<std::unique_ptr<Caller>> callers;
  for (int i = 0; i < 30; ++i) callers.push_back(std::make_unique<Caller>());
  for (size_t i = 0; i < callers.size(); ++i) {
    Session& s = *callers[i]->session;
    ASSERT_TRUE(s.WaitRow(22, "wall?  yah  nah"));
    s.Send(" \r");
    ASSERT_TRUE(s.WaitRow(22, "(john doe) - "));
    s.Send("bye " + std::to_string(i) + "\r");
    s.HangUp();
  }
  int stored = 0;
  for (size_t i = 0; i < callers.size(); ++i) {
    SCOPED_TRACE(i);
    Caller& c = *callers[i];
    ASSERT_EQ(c.session->WaitExit(), 0);
    std::vector<std::string> wall = c.dir.Lines("SCRAWLX.DAT");
    ASSERT_EQ(wall.size(), 17u);
    if (wall.back() == "bye " + std::to_string(i) + " - (john doe)") ++stored;
    std::vector<std::string> log = c.dir.Lines("../calls.log");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(" end=carrier posts=1 "), std::string::npos) << log[0];
  }
  EXPECT_EQ(stored, 30);
}

// The most memory the process has held, in kB.
long PeakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// A terminal that never answers holds the question for its second; what
// the caller pours in meanwhile costs the door no more memory than an idle
// caller's door holds.
TEST(InputFaultsE2e, AFloodDuringTheEncodingQuestionCostsNoMemory) {
  if (e2e::SanitizedDoor) GTEST_SKIP() << "memory bounds mean nothing under AddressSanitizer";
  Caller idle(true), flooding(true);
  const std::string chunk(1 << 20, 'a');
  size_t sent = 0;
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(800)) {
    flooding.session->Send(chunk);
    sent += chunk.size();
  }
  ASSERT_TRUE(idle.session->WaitRow(22, "wall?  yah  nah"));
  ASSERT_TRUE(flooding.session->WaitRow(22, "wall?  yah  nah"));
  flooding.session->WaitQuiet();
  long grown = PeakKb(flooding.session->Pid()) - PeakKb(idle.session->Pid());
  EXPECT_LT(grown, 8 * 1024) << (sent >> 20) << " MB sent";
}

}  // namespace
