/*
 * Checks how a drop file becomes a caller record, first through the kit's reader alone and then
 * through the wall door that uses it. Content is generated: a table maps line numbers to the
 * values that matter, DropFile fills the other lines, and With overrides a line for one case. Read
 * writes that content to a scratch directory, reads it back and keeps the full result, so a test
 * can go on to look at the caller or the error. The wall tests set up an App on a fake platform,
 * run its own ReadDropFile and look at Setup or the screen.
 */
#include "doorkit/call/drop_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/drop_file.h"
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

// `base` is a copy, so the shared tables stay as they are and calls can be nested to change
// several lines.
std::map<int, std::string> With(std::map<int, std::string> base, int line, std::string text) {
  base[line] = std::move(text);
  return base;
}

// The caller's fields as text. The tests fill this with bare braces, so the order of the members
// matters: all are strings, and a swap would still compile.
struct Fields {
  std::string user, connection, port, graphics, minutes;
};

// The kit's reader, on files in a scratch directory.
class DropFileTest : public ::testing::Test {
 protected:
  // Reads `name`; nullopt when the reader refused it (its message in `error`).
  std::optional<Fields> Read(const std::string& name, const std::string& content) {
    dir.Write(name, content);
    return ReadPath(dir / name);
  }
  std::optional<Fields> ReadPath(const std::string& path) {
    // The result is stored before the error is looked at, so read.Error and read.ListNames can
    // still be checked after a nullopt.
    read = doorkit::ReadDropFile(path);
    if (!read.Error.empty()) return std::nullopt;
    const doorkit::DoorCaller& c = read.Caller;
    return Fields{c.Name, c.ConnectionText, c.PortText, c.GraphicsText, c.MinutesText};
  }

  // A failed ASSERT leaves only this helper, not the test that called it, so the test's later
  // checks still run.
  void Expect(const std::string& name, const std::string& content, const Fields& want) {
    auto got = Read(name, content);
    ASSERT_TRUE(got) << name << ": " << read.Error;
    EXPECT_EQ(got->user, want.user);
    EXPECT_EQ(got->connection, want.connection);
    EXPECT_EQ(got->port, want.port);
    EXPECT_EQ(got->graphics, want.graphics);
    EXPECT_EQ(got->minutes, want.minutes);
  }
  const doorkit::DoorCaller& Caller() const { return read.Caller; }

  ScratchDir dir;
  // Holds the latest result only. Caller() refers into it, so its values change with the next
  // Read.
  doorkit::DropFileRead read;
};

TEST_F(DropFileTest, DorinfoLines) {
  Expect("node1/dorinfo1.def", DropFile(12, Dorinfo), {"JOHN DOE", "38400 BAUD,N,8,1", "2", "1", "45"});
  Expect("dorinfo2.def", DropFile(14, With(Dorinfo, 4, "COM0")), {"JOHN DOE", "38400 BAUD,N,8,1", "0", "1", "45"});
  Expect("dorinfo3.def", DropFile(12, With(Dorinfo, 4, "COM1 ")), {"JOHN DOE", "38400 BAUD,N,8,1", "1", "1", "45"});
  // The two name lines are joined by a blank even when the second is empty, hence the blank at the
  // end of "JOHN ".
  Expect("dorinfo4.def", DropFile(12, With(Dorinfo, 8, "")), {"JOHN ", "38400 BAUD,N,8,1", "2", "1", "45"});
  Expect("dorinfo5.def", DropFile(12, With(Dorinfo, 10, "2")), {"JOHN DOE", "38400 BAUD,N,8,1", "2", "2", "45"});
  // With the CRs erased, a bare LF has to end a line just as CR LF does.
  std::string lfOnly = DropFile(12, Dorinfo);
  std::erase(lfOnly, '\r');
  Expect("dorinfo6.def", lfOnly, {"JOHN DOE", "38400 BAUD,N,8,1", "2", "1", "45"});
}

TEST_F(DropFileTest, DoorSysLines) {
  Expect("door.sys", DropFile(20, DoorSys), {"Jane Caller", "19200 Baud", "1", "1", "30"});
  // More than 20 lines are accepted, and a port number may have two digits: "COM10:" gives "10".
  Expect("a/door.sys", DropFile(25, With(DoorSys, 1, "COM10:")), {"Jane Caller", "19200 Baud", "10", "1", "30"});
  // "GR" and "RIP" both count as graphics. The match is case-sensitive, so "gr" on the next line
  // gives "0" like "NG".
  Expect("b/door.sys", DropFile(20, With(DoorSys, 20, "RIP")), {"Jane Caller", "19200 Baud", "1", "1", "30"});
  Expect("c/door.sys", DropFile(20, With(DoorSys, 20, "gr")), {"Jane Caller", "19200 Baud", "1", "0", "30"});
  Expect("d/door.sys", DropFile(20, With(DoorSys, 20, "NG")), {"Jane Caller", "19200 Baud", "1", "0", "30"});
  // Both names in the path: read by both rules, DOOR.SYS last.
  Expect("dorinfo/door.sys", DropFile(20, DoorSys), {"Jane Caller", "19200 Baud", "1", "1", "30"});
}

TEST_F(DropFileTest, MegabyteLinesAreTakenWhole) {
  // 1 << 20 is 1,048,576 characters. As the name they must come back uncut; as the port line they
  // name no COM port, which gives port "0" and a PortError but does not make the read fail.
  std::string mega(1 << 20, 'm');
  Expect("big/door.sys", DropFile(20, With(With(DoorSys, 10, mega), 1, mega)), {mega, "19200 Baud", "0", "1", "30"});
  EXPECT_FALSE(Caller().PortError.empty());
}

TEST_F(DropFileTest, Door32Lines) {
  Expect("door32.sys", DropFile(11, Door32), {"Real Name", "115200 Baud", "1", "1", "60"});
  EXPECT_EQ(Caller().Alias, "Handle");
  EXPECT_TRUE(Caller().Stream.Door32);
  EXPECT_EQ(Caller().Stream.CommType, 2);
  EXPECT_EQ(Caller().Stream.Handle, 5);
  Expect("a/door32.sys", DropFile(11, With(With(Door32, 7, ""), 1, "0")), {"Real Name", "115200 Baud", "0", "1", "60"});
  EXPECT_EQ(Caller().Alias, "");
  const std::pair<const char*, const char*> emulation[] = {{"0", "0"}, {"2", "2"}, {"3", "1"}, {"4", "1"}, {"9", "0"}};
  for (auto [line10, graphics] : emulation)
    Expect("b/door32.sys", DropFile(11, With(Door32, 10, line10)), {"Real Name", "115200 Baud", "1", graphics, "60"});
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
    // The reader's messages begin with the path it was given, so joining the scratch directory to
    // the expected text gives the full message.
    EXPECT_EQ(read.Error, dir / c.says);
  }
  // Something that cannot be read at all says why.
  dir.MakeDir("fifo");
  // Opening a FIFO for reading normally blocks until a writer comes, and there is none here. The
  // reader has to come back with an error instead of hanging.
  ASSERT_EQ(mkfifo((dir / "fifo/door.sys").c_str(), 0600), 0);
  EXPECT_FALSE(ReadPath(dir / "fifo/door.sys"));
  EXPECT_EQ(read.Error, dir / "fifo/door.sys Cannot Be Read: Is Not a Plain File!");
  // Here the directory itself bears the drop file's name.
  dir.MakeDir("node2/door.sys");
  EXPECT_FALSE(ReadPath(dir / "node2/door.sys"));
  EXPECT_EQ(read.Error, dir / "node2/door.sys Cannot Be Read: Is a Directory!");
  EXPECT_FALSE(ReadPath(dir / "nowhere/door.sys"));
  EXPECT_EQ(read.Error, dir / "nowhere/door.sys Not Found!");
  // Which errors name the kinds of file the kit reads.
  EXPECT_FALSE(Read("exitinfo.bbs", DropFile(20, DoorSys)));
  // A wrong name sets ListNames. A short file under a right name, below, does not.
  EXPECT_TRUE(read.ListNames);
  EXPECT_FALSE(Read("short/door.sys", DropFile(3, DoorSys)));
  EXPECT_FALSE(read.ListNames);
}

// Boards of today write UTF-8, those of DOS CP437: each line is read by
// the rule the wall's lines follow, so the caller's name is the same
// CP437 either way, and a line CP437 cannot hold stays as written.
TEST_F(DropFileTest, NamesInUtf8AreReadAsTheirCp437Characters) {
  const struct {
    std::string name, content, user, alias;
  } cases[] = {
      {"door32.sys", DropFile(11, With(With(Door32, 7, "Zoë Ünal"), 6, "Zoë Ünal")), "Zo\x89 \x9Anal", "Zo\x89 \x9Anal"},
      {"a/door32.sys", DropFile(11, With(With(Door32, 7, "Zo\x89"), 6, "5€ Man")), "5€ Man", "Zo\x89"},
      {"door.sys", DropFile(20, With(DoorSys, 10, "Çé Ñ")), "\x80\x82 \xA5", ""},
      {"dorinfo1.def", DropFile(12, With(With(Dorinfo, 7, "JOSÉ"), 8, "Ö")), "JOS\x90 \x99", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Read(c.name, c.content)) << c.name << ": " << read.Error;
    EXPECT_EQ(Caller().Name, c.user) << c.name;
    EXPECT_EQ(Caller().Alias, c.alias) << c.name;
  }
}

TEST_F(DropFileTest, CarriageReturnsAloneEndLines) {
  std::string crOnly = DropFile(20, DoorSys);
  std::erase(crOnly, '\n');
  Expect("cr/door.sys", crOnly, {"Jane Caller", "19200 Baud", "1", "1", "30"});
}

TEST_F(DropFileTest, NodeFromTheDropFile) {
  const std::pair<std::string, int> cases[] = {{"node7/door.sys", 7}, {"dorinfo3.def", 3}, {"door32.sys", 12},
                                              {"dorinfo.def", -1}, {"x/dorinfo12345678901.def", -1}};
  for (const auto& [name, node] : cases) {
    std::string content = name.find("door32") != std::string::npos ? DropFile(11, With(Door32, 11, "12"))
                          : name.find("door.sys") != std::string::npos ? DropFile(20, With(DoorSys, 4, "7"))
                                                                        : DropFile(12, Dorinfo);
    ASSERT_TRUE(Read(name, content)) << name;
    EXPECT_EQ(Caller().Node, node) << name;
  }
}

// What a door may want beyond the wall's fields: alias, location, screen
// rows, speed and emulation as numbers, each where its format has it.
TEST_F(DropFileTest, TheWholeCaller) {
  const struct {
    std::string name, content;
    std::string alias, location;
    int rows, speed, emulation, minutes;
  } cases[] = {
      {"dorinfo1.def", DropFile(12, With(Dorinfo, 9, "Springfield, IL")), "", "Springfield, IL", 24, 38400, 1, 45},
      {"dorinfo2.def", DropFile(12, With(Dorinfo, 10, "2")), "", "x", 24, 38400, 2, 45},
      {"a/door.sys", DropFile(20, With(DoorSys, 11, "Shelbyville")), "", "Shelbyville", 24, 19200, 1, 30},
      {"b/door.sys", DropFile(52, With(With(With(DoorSys, 21, "23"), 36, "JC"), 20, "NG")), "JC", "x", 23, 19200, 0, 30},
      {"c/door.sys", DropFile(31, With(With(DoorSys, 21, "0"), 19, "lots")), "", "x", 24, 19200, 1, -1},
      {"door32.sys", DropFile(11, With(Door32, 10, "2")), "Handle", "", 24, 115200, 2, 60},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Read(c.name, c.content)) << c.name << ": " << read.Error;
    EXPECT_EQ(Caller().Alias, c.alias) << c.name;
    EXPECT_EQ(Caller().Location, c.location) << c.name;
    EXPECT_EQ(Caller().ScreenRows, c.rows) << c.name;
    EXPECT_EQ(Caller().Speed, c.speed) << c.name;
    EXPECT_EQ(Caller().Emulation, c.emulation) << c.name;
    EXPECT_EQ(Caller().Minutes, c.minutes) << c.name;
  }
  // These read again the files the loop has left in the scratch directory.
  EXPECT_EQ(doorkit::ReadDropFile(dir / "dorinfo1.def").Caller.Format, doorkit::DropFileFormat::Dorinfo);
  EXPECT_EQ(doorkit::ReadDropFile(dir / "door32.sys").Caller.Format, doorkit::DropFileFormat::Door32);
}

// Port lines that name no COM port, and DOOR32.SYS handles and comm types
// read as written, never as some other number.
TEST_F(DropFileTest, PortLinesAndHandlesAreReadStrictly) {
  // The second value is set for lines that must be refused. An empty line is refused too but
  // cannot be marked that way, so the expected text below tests for it separately. Case and outer
  // blanks do not matter: " com12 " is accepted.
  const std::pair<const char*, const char*> ports[] = {
      {"COM3:", ""}, {" com12 ", ""}, {"COM0:", ""}, {"COMX:", "COMX:"}, {"LPT1:", "LPT1:"}, {"", ""}, {"COM:", "COM:"}};
  for (auto [line, bad] : ports) {
    Read("p/door.sys", DropFile(20, With(DoorSys, 1, line)));
    std::string want = *bad || !*line ? std::string("DOOR.SYS Port \"") + line + "\" Is Not a COM Port!  Give --device=PATH" : "";
    EXPECT_EQ(Caller().PortError, want) << line;
  }
  // 4294967299 is 2^32 + 3, which would turn into handle 3 if it were cut to 32 bits. It must be
  // marked invalid with Handle at -1, and its text kept.
  Read("q/door32.sys", DropFile(11, With(Door32, 2, "4294967299")));
  EXPECT_FALSE(Caller().Stream.HandleValid);
  EXPECT_EQ(Caller().Stream.HandleText, "4294967299");
  EXPECT_EQ(Caller().Stream.Handle, -1);
  // A comm type that is a number is passed on as it stands, even 7. One that is no number becomes
  // -1 and keeps its text.
  Read("r/door32.sys", DropFile(11, With(Door32, 1, "7")));
  EXPECT_EQ(Caller().Stream.CommType, 7);
  Read("s/door32.sys", DropFile(11, With(Door32, 1, "telnet")));
  EXPECT_EQ(Caller().Stream.CommType, -1);
  EXPECT_EQ(Caller().Stream.CommTypeText, "telnet");
}

// The wall door's share: its screen, its user name, --node and local runs.
class WallDropFileTest : public ::testing::Test {
 protected:
  // The order counts: `door` is built from `fake`, and `app` on `door`. Members are destroyed in
  // reverse, so the app goes first.
  ScratchDir dir;
  fakes::FakePlatform fake;
  doorkit::Door door{fake.Os()};
  std::optional<scrawlx::App> app;
  // Makes a fresh App, so nothing in Setup carries over from an earlier Start. The file is not
  // read until the test calls scrawlx::ReadDropFile.
  void Start(const std::string& name) {
    app.emplace(door);
    app->Setup.DropFilePath = dir / name;
  }
};

TEST_F(WallDropFileTest, ErrorsShowTheDropFileScreen) {
  dir.Write("door.sys", DropFile(19, DoorSys));
  Start("door.sys");
  // An unusable drop file ends the door with status 1, so the call runs inside EndStatus, and the
  // screen is looked at afterwards.
  EXPECT_EQ(fakes::EndStatus([&] { scrawlx::ReadDropFile(*app); }), 1);
  EXPECT_NE(fake.Row(2).find(dir / "door.sys Too Short: 19 Lines, DOOR.SYS Has 20!"), std::string::npos) << fake.Row(2);
  EXPECT_EQ(fake.Row(4).substr(0, 28), " This door supports DOOR.SYS");
}

TEST_F(WallDropFileTest, Door32CallersGoByTheirHandle) {
  dir.Write("door32.sys", DropFile(11, Door32));
  dir.Write("a/door32.sys", DropFile(11, With(Door32, 7, "")));
  dir.Write("door.sys", DropFile(52, With(DoorSys, 36, "JC")));
  // Only DOOR32.SYS puts the handle before the real name, and not when it is empty. DOOR.SYS has
  // the alias "JC" here, yet the user name stays "Jane Caller".
  const std::pair<const char*, const char*> cases[] = {
      {"door32.sys", "Handle"}, {"a/door32.sys", "Real Name"}, {"door.sys", "Jane Caller"}};
  for (auto [name, user] : cases) {
    Start(name);
    scrawlx::ReadDropFile(*app);
    EXPECT_EQ(app->Setup.UserName, user) << name;
    EXPECT_TRUE(app->Setup.DropFileRead);
  }
}

TEST_F(WallDropFileTest, NodeSwitchWinsOverTheDropFile) {
  dir.Write("door.sys", DropFile(20, With(DoorSys, 4, "7")));
  Start("door.sys");
  scrawlx::ReadDropFile(*app);
  EXPECT_EQ(app->Setup.Node, 7);
  Start("door.sys");
  // Both are set, as for a node given by switch. The file still says 7, so a Node of 2 after the
  // read shows that it was not overwritten.
  app->Setup.NodeSwitch = app->Setup.Node = 2;
  scrawlx::ReadDropFile(*app);
  EXPECT_EQ(app->Setup.Node, 2);
}

TEST_F(WallDropFileTest, Door32TelnetWithoutHandleBesideStdio) {
  dir.Write("wall.cfg", dir / "node1/door32.sys\r\n\r\nSysop\r\n");
  dir.Write("node1/door32.sys", DropFile(11, With(Door32, 2, "-1")));
  // The command line names wall.cfg without a directory, so the scratch directory must be the
  // current one before startup.
  dir.Enter();
  app.emplace(door);
  scrawlx::RunStartup(*app, scrawlx::ParseCommandLine("wall.cfg --stdio"));
  EXPECT_EQ(app->Setup.DropStream.Handle, -1);
  EXPECT_EQ(app->Setup.DropStream.CommType, 2);
  EXPECT_TRUE(app->Setup.Switches.Stdio);
  EXPECT_EQ(app->Setup.PortText, "1");
  // With no usable handle and --stdio given, the caller is reached through descriptors 0 and 1,
  // standard input and output.
  EXPECT_EQ(scrawlx::CallerDescriptors(app->Setup), (std::vector<int>{0, 1}));
}

TEST_F(WallDropFileTest, LocalRunReadsNoDropFile) {
  app.emplace(door);
  app->Setup.LocalMode = true;
  // No file is there, so an attempt to read it would show up as an error instead of an empty user
  // name.
  app->Setup.DropFilePath = "/NOWHERE/DOOR.SYS";
  scrawlx::ReadDropFile(*app);
  EXPECT_EQ(app->Setup.UserName, "");
}

}  // namespace
