// Text as boards of today and of DOS write it: a DOOR32.SYS in UTF-8 names
// the caller right on the wall, in the call log and in kitdemo, and the
// CP437 capitals are lowered as A-Z are, whichever terminal typed them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::Session;
using e2e::Trim;

// Comm type 2 on descriptor 3, the caller's name and handle in UTF-8.
const std::string Door32Utf8 = "2\r\n3\r\n115200\r\nBOARD\r\n1\r\nZoë Ünal\r\nZoë Ünal\r\n10\r\n45\r\n1\r\n1\r\n";

TEST(TextRulesE2e, AUtf8DropFileNameAndCp437CapitalsOnTheWallAndInTheLog) {
  const struct {
    e2e::Terminal terminal;
    std::string typed;  // "CAFÉ ÉTÉ" as the terminal sends it
  } callers[] = {
      {e2e::Terminal::Cp437, "CAF\x90 \x90T\x90"},
      {e2e::Terminal::Utf8, "CAFÉ ÉTÉ"},
  };
  e2e::DoorDir dir;
  dir.Config("DOOR32.SYS");
  dir.Write("DOOR32.SYS", Door32Utf8);
  const std::string log = (dir.Base() / "calls.log").string();
  for (const auto& c : callers) {
    SCOPED_TRACE(c.typed);
    e2e::Launch launch = Session::Door(dir, {"scrawlx.cfg", "--log=" + log});
    launch.Caller = c.terminal;
    Session s(launch);
    ASSERT_TRUE(s.WaitRow(22, "wall?  yah  nah")) << s.Received() << dir.StderrText();
    s.Send(" \r");
    ASSERT_TRUE(s.WaitRow(22, "(zoë ünal) - ")) << s.Row(22);
    s.Send(c.typed + "\r");
    ASSERT_TRUE(s.WaitUntil([&] { return Trim(s.Row(20)) == "café été - (zoë ünal)"; })) << s.Row(20);
    ASSERT_TRUE(s.WaitRow(22, "wall?  yah  nah"));
    s.WaitQuiet();
    s.Send("\r");
    EXPECT_EQ(s.WaitExit(), 0);
  }
  const std::vector<std::string> wall = dir.Lines("SCRAWLX.DAT");
  ASSERT_EQ(wall.size(), 17u);
  EXPECT_EQ(wall[15], "café été - (zoë ünal)");
  EXPECT_EQ(wall[16], "café été - (zoë ünal)");
  std::ifstream in(log, std::ios::binary);
  const std::string calls(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(calls.find("caller=\"Zoë Ünal\""), std::string::npos) << calls;
  EXPECT_EQ(calls.find("\xC3\x83"), std::string::npos) << "UTF-8 taken as CP437 and encoded again: " << calls;
}

TEST(TextRulesE2e, KitdemoGreetsAUtf8DropFileNameRight) {
  e2e::DoorDir dir;
  dir.Write("DOOR32.SYS", Door32Utf8);
  Session s(e2e::InDir(dir, KITDEMO_BINARY, {"--dropfile=DOOR32.SYS"}));
  EXPECT_TRUE(s.WaitRow(2, "Welcome, Zoë Ünal: 45 minutes")) << s.Row(2) << dir.StderrText();
}

}  // namespace
