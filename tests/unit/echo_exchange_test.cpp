#include "doorkit/echo/echo_exchange.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "doorkit/echo/echo_lines_internal.h"
#include "scratch_dir.h"

namespace {

using doorkit::EchoRecord;
using doorkit::EchoTake;
using doorkit::FtnAddress;
using testing_files::ScratchDir;

const FtnAddress Here{21, 1, 101, 0}, There{21, 1, 102, 0};

doorkit::EchoPost Post(const std::string& writer, const std::string& text, FtnAddress from = There) {
  return {writer, text, from == Here ? "Here" : "There", from, 0, "scrawlx 2.0", 1700000000};
}

// A message as the tosser puts one in from the network: sent, not local.
void Toss(const std::string& base, const std::string& writer, const std::string& text, const std::string& msgid) {
  doorkit::JamMessage m = doorkit::EchoMessage(Post(writer, text));
  m.Attribute = doorkit::JamTypeEcho | doorkit::JamSent;
  for (auto& f : m.Fields)
    if (f.Id == doorkit::JamMsgId) f.Data = msgid;
  doorkit::JamArea area(base, doorkit::JamArea::Use::Append);
  ASSERT_EQ(area.Lock(1000), "");
  ASSERT_EQ(area.Append(m), "");
}

std::vector<std::string> Texts(const EchoTake& take) {
  std::vector<std::string> texts;
  for (const auto& line : take.Lines) texts.push_back(line.Text);
  return texts;
}

class EchoExchangeTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string base = dir / "wall";
};

TEST_F(EchoExchangeTest, OnlyNewLinesOfOtherBoardsAreTakenEachOnce) {
  Toss(base, "ann", "one", "21:1/102 00000001");
  ASSERT_EQ(doorkit::PostEchoLine(base, Post("me", "mine", Here), 1000), "");
  Toss(base, "bob", "two", "21:1/102 00000002");
  Toss(base, "bob", "two again", "21:1/102 00000002");  // the same message twice
  EchoTake first = doorkit::TakeNewLines(base, {}, Here, 17);
  EXPECT_EQ(first.Fault, "");
  EXPECT_TRUE(first.Checked);
  EXPECT_EQ(Texts(first), (std::vector<std::string>{"one", "two again"}));
  EXPECT_EQ(first.Lines[0].Writer, "ann");
  EXPECT_EQ(first.Lines[0].Board, "There");
  EXPECT_EQ(first.Record.Last, 4u);
  // Nothing new: nothing taken; then only what came since.
  std::string text;
  for (const std::string& line : doorkit::EchoRecordLines(first.Record)) text += line + "\r\n";
  EchoRecord kept = doorkit::ParseEchoRecord(text);
  EXPECT_EQ(kept.Area, first.Record.Area);
  EXPECT_EQ(kept.Last, 4u);
  EXPECT_EQ(kept.Seen, first.Record.Seen);
  EXPECT_TRUE(doorkit::TakeNewLines(base, kept, Here, 17).Lines.empty());
  Toss(base, "cy", "three", "21:1/102 00000003");
  Toss(base, "cy", "one resent", "21:1/102 00000001");  // a duplicate of one taken before
  EXPECT_EQ(Texts(doorkit::TakeNewLines(base, kept, Here, 17)), (std::vector<std::string>{"three"}));
}

TEST_F(EchoExchangeTest, ANewAreaIsNoticedAndItsNewestTakenWithoutDuplicates) {
  for (int i = 1; i <= 30; ++i) Toss(base, "ann", "line " + std::to_string(i), "21:1/102 " + std::to_string(i));
  EchoTake take = doorkit::TakeNewLines(base, {}, Here, 17);
  ASSERT_EQ(take.Lines.size(), 17u);
  EXPECT_EQ(take.Lines.front().Text, "line 14");
  EXPECT_EQ(take.Lines.back().Text, "line 30");
  // The area made again: its numbers start over, some messages the same.
  std::filesystem::remove_all(dir.Path());
  std::filesystem::create_directories(dir.Path());
  Toss(base, "ann", "fresh", "21:1/102 fresh");
  Toss(base, "ann", "line 30", "21:1/102 30");
  EchoTake again = doorkit::TakeNewLines(base, take.Record, Here, 17);
  EXPECT_EQ(Texts(again), (std::vector<std::string>{"fresh"}));
}

TEST_F(EchoExchangeTest, ACorruptMessageIsPassedOverAndForbidsPosting) {
  Toss(base, "ann", "one", "21:1/102 1");
  Toss(base, "bob", "two", "21:1/102 2");
  std::string jdx = dir.Read("wall.jdx");
  jdx[8 + 4] = jdx[8 + 5] = jdx[8 + 6] = 0x70;  // the second's header far past the file
  dir.Write("wall.jdx", jdx);
  EchoTake take = doorkit::TakeNewLines(base, {}, Here, 17);
  EXPECT_EQ(Texts(take), (std::vector<std::string>{"one"}));
  EXPECT_FALSE(take.Checked);
  EXPECT_NE(take.Fault.find("message 2: its header runs past"), std::string::npos) << take.Fault;
  // An area not made yet is empty and may be posted to; one that cannot be opened may not.
  EchoTake missing = doorkit::TakeNewLines(dir / "nowhere", {}, Here, 17);
  EXPECT_TRUE(missing.Checked && missing.Lines.empty() && missing.Fault.empty());
  dir.MakeDir("odd.jhr");
  EchoTake odd = doorkit::TakeNewLines(dir / "odd", {}, Here, 17);
  EXPECT_FALSE(odd.Checked);
  EXPECT_NE(odd.Fault.find("cannot open " + dir / "odd.jhr"), std::string::npos) << odd.Fault;
}

// Nodes posting at once: each post in the area once, each MSGID its own.
TEST_F(EchoExchangeTest, SeventeenNodesPostingAtOnceEachLandOnce) {
  std::vector<pid_t> nodes;
  for (int n = 1; n <= 17; ++n) {
    pid_t pid = fork();
    if (pid == 0) _exit(doorkit::PostEchoLine(base, Post("node" + std::to_string(n), "post " + std::to_string(n), Here), 10000).empty() ? 0 : 1);
    nodes.push_back(pid);
  }
  for (pid_t pid : nodes) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  doorkit::JamArea area(base, doorkit::JamArea::Use::Read);
  ASSERT_EQ(area.Fault(), "");
  ASSERT_EQ(area.Count(), 17u);
  std::set<std::string> ids;
  std::vector<std::string> texts;
  // The other board's tosser puts them in its area as they come, sent.
  doorkit::JamArea theirs(dir / "theirs", doorkit::JamArea::Use::Append);
  ASSERT_EQ(theirs.Lock(1000), "");
  for (uint32_t n = area.First(); n < area.First() + area.Count(); ++n) {
    auto read = area.Read(n);
    texts.push_back(doorkit::LineFromMessage(read.Message)->Text);
    ids.insert(read.Message.Field(doorkit::JamMsgId));
    read.Message.Attribute = doorkit::JamTypeEcho | doorkit::JamSent;
    ASSERT_EQ(theirs.Append(read.Message), "");
  }
  EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), 17u);
  EXPECT_EQ(ids.size(), 17u);
  // It takes them all, in the area's order, each once; its own board none.
  EXPECT_EQ(Texts(doorkit::TakeNewLines(dir / "theirs", {}, There, 17)), texts);
  EXPECT_TRUE(doorkit::TakeNewLines(dir / "theirs", {}, Here, 17).Lines.empty());
}

}  // namespace
