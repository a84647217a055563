// The kit's start between the command line and the stream: what it reads
// of the drop file, what it fills the call's settings with, and the
// start-up messages it gives a door to show.
#include "doorkit/prompts/door_start.h"

#include <gtest/gtest.h>

#include <string>

#include "doorkit/prompts/text_utils.h"
#include "scratch_dir.h"

namespace {

using doorkit::NumberId;
using doorkit::TextId;

// Its name turns up in the messages that point to "hello --help". Read stores its address in the
// start, so it has to outlive every Started.
constexpr doorkit::DoorProgram Hello{"hello", "1.0"};

// A DOOR.SYS of 21 lines for Jane Caller on node 4: COM2, 60 minutes,
// ANSI, a page of 23 rows.
std::string DoorSys(const std::string& graphics = "GR") {
  std::string text = "COM2:\r\n19200\r\n8\r\n4\r\n";
  // Lines the tests do not look at hold "x". The fourth line above is the node, and the last one
  // here, 23, differs from the 24 rows used without a drop file, so a test can tell which of them
  // was taken.
  for (int line = 5; line <= 21; ++line)
    text += (line == 10 ? "Jane Caller" : line == 11 ? "Ogdenville" : line == 19 ? "60" : line == 20 ? graphics
             : line == 21 ? "23" : "x") + std::string("\r\n");
  return text;
}

struct Started {
  doorkit::DoorStartup start;
  std::string error;
};

// The steps build on each other: the words are split, parsed into Line, and then read by
// DoorStartRead. A bad switch is reported by that last step too, so error is the one place to
// look.
Started Read(const std::string& line) {
  Started s;
  s.start.Program = &Hello;
  s.start.Given = doorkit::SplitWords(line);
  s.start.Line = doorkit::ParseDoorCommandLine(s.start.Given, Hello);
  s.error = doorkit::DoorStartRead(s.start);
  return s;
}

TEST(DoorStart, TheDropFilesCallerFillsTheCall) {
  testing_files::ScratchDir dir;
  dir.Write("node4/DOOR.SYS", DoorSys());
  // The / binds tighter than the +, so the path is joined to the directory before the switch is
  // put in front of it.
  Started s = Read("--dropfile=" + dir / "node4/DOOR.SYS" + " --socket=3");
  ASSERT_EQ(s.error, "");
  const doorkit::DoorCall& call = s.start.Settings;
  EXPECT_EQ(s.start.Caller.Name, "Jane Caller");
  EXPECT_EQ(s.start.Caller.Node, 4);
  EXPECT_EQ(call.Text(TextId::MinutesText), "60");
  EXPECT_EQ(call.Text(TextId::ConnectionText), "19200 Baud");
  EXPECT_EQ(call.Text(TextId::PortText), "2");
  EXPECT_EQ(call.Text(TextId::GraphicsText), "1");
  EXPECT_EQ(call.Text(TextId::StatusLeftText), " Jane Caller");
  EXPECT_EQ(call.Number(NumberId::ScreenRows), 23);
  EXPECT_EQ(call.Number(NumberId::AvatarCodes), 0);
  // The usual texts and limits, the display's among them.
  EXPECT_EQ(call.Text(TextId::NoCarrierText), "No Carrier, Communication Lost.");
  EXPECT_EQ(call.Text(TextId::MorePromptText), "More Y/N? ");
  EXPECT_EQ(call.Number(NumberId::InactivitySeconds), 300);
  EXPECT_EQ(call.Number(NumberId::WatchCarrier), 1);

  // The switch wins over the drop file, which still says node 4.
  EXPECT_EQ(Read("--dropfile=" + dir / "node4/DOOR.SYS" + " --node=9 --socket=3").start.Caller.Node, 9);
  dir.Write("plain/DOOR.SYS", DoorSys("NG"));
  EXPECT_EQ(Read("--dropfile=" + dir / "plain/DOOR.SYS").start.Settings.Text(TextId::GraphicsText), "0");
}

TEST(DoorStart, WithoutADropFile) {
  // A caller on a stream is a Guest on port 1 and a local run is the Sysop on port 0; both get 60
  // minutes and 24 rows.
  const struct {
    const char* line;
    const char* name;
    const char* connection;
    const char* port;
  } cases[] = {
      {"--socket=3", "Guest", "Remote", "1"},
      {"--stdio --telnet", "Guest", "Remote", "1"},
      {"/L", "Sysop", "115200 BAUD,N,8,1", "0"},
      {"-l --dropfile=/nowhere/DOOR.SYS", "Sysop", "115200 BAUD,N,8,1", "0"},  // a local run reads none
  };
  for (const auto& c : cases) {
    Started s = Read(c.line);
    ASSERT_EQ(s.error, "") << c.line;
    EXPECT_EQ(s.start.Caller.Name, c.name) << c.line;
    EXPECT_EQ(s.start.Settings.Text(TextId::ConnectionText), c.connection) << c.line;
    EXPECT_EQ(s.start.Settings.Text(TextId::PortText), c.port) << c.line;
    EXPECT_EQ(s.start.Settings.Text(TextId::MinutesText), "60") << c.line;
    EXPECT_EQ(s.start.Settings.Number(NumberId::ScreenRows), 24) << c.line;
  }
}

TEST(DoorStart, StartupMessagesForTheDoorToShow) {
  testing_files::ScratchDir dir;
  dir.Write("short/DOOR.SYS", "COM1:\r\n");
  // These are strings and not pointers as above, because the paths are built at run time and must
  // live as long as the table.
  const struct {
    std::string line;
    std::string error;
  } cases[] = {
      {"", "No Caller!  Give /L, --dropfile=PATH or the caller's stream, see hello --help"},
      {"--telnet", "No Caller!"},
      {"--sockte=3", "--sockte=3 Not a Switch!  See hello --help"},
      {"--dropfile=" + dir / "nowhere/DOOR.SYS", dir / "nowhere/DOOR.SYS Not Found!"},
      {"--dropfile=" + dir / "short/DOOR.SYS", dir / "short/DOOR.SYS Too Short: 1 Lines, DOOR.SYS Has 20!"},
      {"--dropfile=" + dir / "EXITINFO.BBS",
       dir / "EXITINFO.BBS Is Not a Drop File Name!  The door reads DOOR.SYS, DORINFOx.DEF and DOOR32.SYS"},
  };
  // Only the beginning is compared, so a case may leave out the rest of a message. "--telnet"
  // alone is refused because it names no stream; together with "--stdio" it is accepted above.
  for (const auto& c : cases) EXPECT_TRUE(Read(c.line).error.starts_with(c.error)) << c.line << " gave " << Read(c.line).error;
}

}  // namespace
