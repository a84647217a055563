#include "app/drop_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/main_line.h"
#include "app/text.h"
#include "doorkit/prompts/text_utils.h"
#include "fakes/fake_platform.h"
#include "scratch_dir.h"

namespace {

using testing_files::ScratchDir;

// `count` lines ended by CR LF, "x" unless `lines` gives one (1-based).
std::string DropFile(int count, const std::map<int, std::string>& lines) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    auto it = lines.find(i);
    text += (it == lines.end() ? "x" : it->second) + "\r\n";
  }
  return text;
}

const std::map<int, std::string> Dorinfo = {{4, "COM2"},  {5, "38400 BAUD,N,8,1"}, {7, "JOHN"},
                                            {8, "DOE"},   {10, "1"},                {12, "45"}};
const std::map<int, std::string> DoorSys = {{1, "COM1:"}, {2, "19200"}, {10, "Jane Caller"}, {19, "30"}, {20, "GR"}};
const std::map<int, std::string> Door32 = {{1, "2"},  {2, "5"},  {3, "115200"}, {6, "Real Name"},
                                           {7, "Handle"}, {9, "60"}, {10, "1"}};

std::map<int, std::string> With(std::map<int, std::string> base, int line, std::string text) {
  base[line] = std::move(text);
  return base;
}

struct Fields {
  std::string user, connection, port, graphics, minutes;
};

class DropFileTest : public ::testing::Test {
 protected:
  // Reads `name` (in the scratch directory); nullopt when the program ended.
  std::optional<Fields> Read(const std::string& name, const std::string& content) {
    dir.Write(name, content);
    app.emplace(fake.Os());
    app->Setup.DropFilePath = dir / name;
    if (std::optional<int> status = fakes::EndStatus([&] { scrawlx::ReadDropFile(*app); })) {
      EXPECT_EQ(*status, 1);
      EXPECT_EQ(fake.Row(4).substr(0, 28), " This door supports DOOR.SYS");
      return std::nullopt;
    }
    const scrawlx::CallSetup& s = app->Setup;
    return Fields{s.UserName, s.ConnectionText, s.PortText, s.GraphicsText, s.MinutesText};
  }

  void Expect(const std::string& name, const std::string& content, const Fields& want) {
    auto got = Read(name, content);
    ASSERT_TRUE(got) << name;
    EXPECT_EQ(got->user, want.user);
    EXPECT_EQ(got->connection, want.connection);
    EXPECT_EQ(got->port, want.port);
    EXPECT_EQ(got->graphics, want.graphics);
    EXPECT_EQ(got->minutes, want.minutes);
  }

  ScratchDir dir;
  fakes::FakePlatform fake;
  std::optional<scrawlx::App> app;
};

TEST_F(DropFileTest, DorinfoLines) {
  Expect("node1/dorinfo1.def", DropFile(12, Dorinfo), {"JOHN DOE", "38400 BAUD,N,8,1", "2", "1", "45"});
  Expect("dorinfo2.def", DropFile(14, With(Dorinfo, 4, "COM0")), {"JOHN DOE", "38400 BAUD,N,8,1", "0", "1", "45"});
  Expect("dorinfo3.def", DropFile(12, With(Dorinfo, 4, "COM1 ")), {"JOHN DOE", "38400 BAUD,N,8,1", "1", "1", "45"});
  Expect("dorinfo4.def", DropFile(12, With(Dorinfo, 8, "")), {"JOHN ", "38400 BAUD,N,8,1", "2", "1", "45"});
  Expect("dorinfo5.def", DropFile(12, With(Dorinfo, 10, "2")), {"JOHN DOE", "38400 BAUD,N,8,1", "2", "2", "45"});
  std::string lfOnly = DropFile(12, Dorinfo);
  std::erase(lfOnly, '\r');
  Expect("dorinfo6.def", lfOnly, {"JOHN DOE", "38400 BAUD,N,8,1", "2", "1", "45"});
}

TEST_F(DropFileTest, DoorSysLines) {
  Expect("door.sys", DropFile(20, DoorSys), {"Jane Caller", "19200 Baud", "1", "1", "30"});
  Expect("a/door.sys", DropFile(25, With(DoorSys, 1, "COM10:")), {"Jane Caller", "19200 Baud", "10", "1", "30"});
  Expect("b/door.sys", DropFile(20, With(DoorSys, 20, "RIP")), {"Jane Caller", "19200 Baud", "1", "1", "30"});
  Expect("c/door.sys", DropFile(20, With(DoorSys, 20, "gr")), {"Jane Caller", "19200 Baud", "1", "0", "30"});
  Expect("d/door.sys", DropFile(20, With(DoorSys, 20, "NG")), {"Jane Caller", "19200 Baud", "1", "0", "30"});
  // Both names in the path: read by both rules, DOOR.SYS last.
  Expect("dorinfo/door.sys", DropFile(20, DoorSys), {"Jane Caller", "19200 Baud", "1", "1", "30"});
}

TEST_F(DropFileTest, MegabyteLinesAreTakenWhole) {
  std::string mega(1 << 20, 'm');
  Expect("big/door.sys", DropFile(20, With(With(DoorSys, 10, mega), 1, mega)), {mega, "19200 Baud", "0", "1", "30"});
  EXPECT_FALSE(app->Setup.PortError.empty());
}

TEST_F(DropFileTest, Door32Lines) {
  Expect("door32.sys", DropFile(11, Door32), {"Handle", "115200 Baud", "1", "1", "60"});
  EXPECT_TRUE(app->Setup.DropStream.Door32);
  EXPECT_EQ(app->Setup.DropStream.CommType, 2);
  EXPECT_EQ(app->Setup.DropStream.Handle, 5);
  Expect("a/door32.sys", DropFile(11, With(With(Door32, 7, ""), 1, "0")), {"Real Name", "115200 Baud", "0", "1", "60"});
  const std::pair<const char*, const char*> emulation[] = {{"0", "0"}, {"2", "2"}, {"3", "1"}, {"4", "1"}, {"9", "0"}};
  for (auto [line10, graphics] : emulation)
    Expect("b/door32.sys", DropFile(11, With(Door32, 10, line10)), {"Handle", "115200 Baud", "1", graphics, "60"});
}

TEST_F(DropFileTest, Door32TelnetWithoutHandleBesideStdio) {
  dir.Write("wall.cfg", dir / "node1/door32.sys\r\n\r\nSysop\r\n");
  dir.Write("node1/door32.sys", DropFile(11, With(Door32, 2, "-1")));
  dir.Enter();
  app.emplace(fake.Os());
  scrawlx::RunStartup(*app, scrawlx::ParseCommandLine("wall.cfg --stdio"));
  EXPECT_EQ(app->Setup.DropStream.Handle, -1);
  EXPECT_EQ(app->Setup.DropStream.CommType, 2);
  EXPECT_TRUE(app->Setup.Switches.Stdio);
  EXPECT_EQ(app->Setup.PortText, "1");
  EXPECT_EQ(scrawlx::CallerDescriptors(app->Setup), (std::vector<int>{0, 1}));
}

TEST_F(DropFileTest, ShortMissingOrWrongFilesSayWhatIsWrong) {
  const struct {
    const char* name;
    std::string content;
    const char* says;
  } cases[] = {
      {"dorinfo1.def", DropFile(11, Dorinfo), "dorinfo1.def Too Short: 11 Lines, DORINFOx.DEF Has 12!"},
      {"door.sys", DropFile(19, DoorSys), "door.sys Too Short: 19 Lines, DOOR.SYS Has 20!"},
      {"dorinfo/door.sys", DropFile(15, DoorSys), "dorinfo/door.sys Too Short: 15 Lines, DOOR.SYS Has 20!"},
      {"door32.sys", DropFile(10, Door32), "door32.sys Too Short: 10 Lines, DOOR32.SYS Has 11!"},
      {"empty/door.sys", "", "empty/door.sys Is Empty!"},
      {"exitinfo.bbs", DropFile(20, DoorSys), "exitinfo.bbs Is Not a Drop File Name!"},
      {"binary/door.sys", std::string(100000, '\0'), "binary/door.sys Is Not a Drop File!"},
      {"nul/door.sys", "COM1:\r\n\x1B[2J\x07\r\n", "nul/door.sys Is Not a Drop File!"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Read(c.name, c.content)) << c.name;
    EXPECT_NE((fake.Row(2) + fake.Row(3)).find(dir / c.says), std::string::npos) << fake.Row(2);
  }
  // Something that cannot be read at all says why.
  dir.MakeDir("fifo");
  ASSERT_EQ(mkfifo((dir / "fifo/door.sys").c_str(), 0600), 0);
  app.emplace(fake.Os());
  app->Setup.DropFilePath = dir / "fifo/door.sys";
  EXPECT_THROW(scrawlx::ReadDropFile(*app), fakes::ProgramEnded);
  EXPECT_NE(fake.Row(2).find("door.sys Cannot Be Read: Is Not a Plain File!"), std::string::npos) << fake.Row(2);
  dir.MakeDir("node2/door.sys");
  app.emplace(fake.Os());
  app->Setup.DropFilePath = dir / "node2/door.sys";
  EXPECT_THROW(scrawlx::ReadDropFile(*app), fakes::ProgramEnded);
  EXPECT_NE(fake.Row(2).find("node2/door.sys Cannot Be Read: Is a Directory!"), std::string::npos) << fake.Row(2);
  app.emplace(fake.Os());
  app->Setup.DropFilePath = dir / "nowhere/door.sys";
  EXPECT_THROW(scrawlx::ReadDropFile(*app), fakes::ProgramEnded);
  EXPECT_NE(fake.Row(2).find("nowhere/door.sys Not Found!"), std::string::npos) << fake.Row(2);
}

TEST_F(DropFileTest, CarriageReturnsAloneEndLines) {
  std::string crOnly = DropFile(20, DoorSys);
  std::erase(crOnly, '\n');
  Expect("cr/door.sys", crOnly, {"Jane Caller", "19200 Baud", "1", "1", "30"});
}

TEST_F(DropFileTest, NodeFromTheDropFileUnlessTheCommandLineGivesOne) {
  Read("node7/door.sys", DropFile(20, With(DoorSys, 4, "7")));
  EXPECT_EQ(app->Setup.Node, 7);
  Read("dorinfo3.def", DropFile(12, Dorinfo));
  EXPECT_EQ(app->Setup.Node, 3);
  Read("door32.sys", DropFile(11, With(Door32, 11, "12")));
  EXPECT_EQ(app->Setup.Node, 12);
  Read("dorinfo.def", DropFile(12, Dorinfo));
  EXPECT_EQ(app->Setup.Node, -1);

  dir.Write("door.sys", DropFile(20, With(DoorSys, 4, "7")));
  app.emplace(fake.Os());
  app->Setup.DropFilePath = dir / "door.sys";
  app->Setup.NodeSwitch = app->Setup.Node = 2;
  scrawlx::ReadDropFile(*app);
  EXPECT_EQ(app->Setup.Node, 2);
}

// Port lines that name no COM port, and DOOR32.SYS handles and comm types
// read as written, never as some other number.
TEST_F(DropFileTest, PortLinesAndHandlesAreReadStrictly) {
  const std::pair<const char*, const char*> ports[] = {
      {"COM3:", ""}, {" com12 ", ""}, {"COM0:", ""}, {"COMX:", "COMX:"}, {"LPT1:", "LPT1:"}, {"", ""}, {"COM:", "COM:"}};
  for (auto [line, bad] : ports) {
    Read("p/door.sys", DropFile(20, With(DoorSys, 1, line)));
    std::string want = *bad || !*line ? std::string("DOOR.SYS Port \"") + line + "\" Is Not a COM Port!  Give --device=PATH" : "";
    EXPECT_EQ(app->Setup.PortError, want) << line;
  }
  Read("q/door32.sys", DropFile(11, With(Door32, 2, "4294967299")));
  EXPECT_FALSE(app->Setup.DropStream.HandleValid);
  EXPECT_EQ(app->Setup.DropStream.HandleText, "4294967299");
  EXPECT_EQ(app->Setup.DropStream.Handle, -1);
  Read("r/door32.sys", DropFile(11, With(Door32, 1, "7")));
  EXPECT_EQ(app->Setup.DropStream.CommType, 7);
  Read("s/door32.sys", DropFile(11, With(Door32, 1, "telnet")));
  EXPECT_EQ(app->Setup.DropStream.CommType, -1);
  EXPECT_EQ(app->Setup.DropStream.CommTypeText, "telnet");
}

TEST_F(DropFileTest, LocalRunReadsNoDropFile) {
  app.emplace(fake.Os());
  app->Setup.LocalMode = true;
  app->Setup.DropFilePath = "/NOWHERE/DOOR.SYS";
  scrawlx::ReadDropFile(*app);
  EXPECT_EQ(app->Setup.UserName, "");
}

}  // namespace
