// The README's smallest door, built from the README's text against the
// installed kit, run with the README's command line on a socket: telnet
// offered, the drop file's caller greeted, status 0 after a key, and the
// connection left to the board.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace {

std::vector<std::string> ReadmeArgs() {
  std::ifstream file(std::string(README_DOOR_DIR) + "/args.txt");
  std::vector<std::string> words;
  for (std::string word; file >> word;) words.push_back(word);
  return words;
}

TEST(ReadmeDoor, GreetsTheDropFilesCallerAndHandsThemBack) {
  std::vector<std::string> args = ReadmeArgs();
  ASSERT_EQ(args, (std::vector<std::string>{"--dropfile=DOOR.SYS", "--socket=3", "--telnet"}));
  e2e::DoorDir dir;
  dir.DoorSys("Jane Caller");
  e2e::Session session(e2e::InDir(dir, std::string(README_DOOR_DIR) + "/hello/build/hello", args));
  ASSERT_TRUE(session.WaitUntil([&] { return session.Received().find("Press a key...") != std::string::npos; }))
      << session.Received() << dir.StderrText();
  // IAC WILL or IAC DO first: the door speaks telnet.
  const std::string& got = session.Received();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], '\xFF');
  EXPECT_TRUE(got[1] == '\xFB' || got[1] == '\xFD') << static_cast<int>(static_cast<unsigned char>(got[1]));
  EXPECT_NE(got.find("Hello, Jane Caller! Press a key..."), std::string::npos) << got;
  session.Send("x");
  EXPECT_EQ(session.WaitExit(), 0) << dir.StderrText();
  EXPECT_TRUE(session.ConnectionOpen());
}

}  // namespace
