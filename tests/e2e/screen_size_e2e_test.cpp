// The wall door on the caller's screen as it is: a telnet client's window
// size, a pseudo-terminal resized during the call, a terminal answering
// the corner's cursor report, and terminal answers arriving late.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wall_fixture.h"

namespace {

using e2e::Session;

const std::string Door32 = "2\r\n3\r\n38400\r\nBOARD\r\n1\r\nJOHN DOE\r\nJOHN DOE\r\n10\r\n60\r\n1\r\n1\r\n";

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// NAWS: IAC WILL NAWS, then IAC SB NAWS width height IAC SE.
std::string Naws(int cols, int rows) {
  std::string sb = "\xFF\xFB\x1F\xFF\xFA\x1F";
  for (int n : {cols, rows}) {
    sb += static_cast<char>(n >> 8);
    sb += static_cast<char>(n & 0xFF);
  }
  return sb + "\xFF\xF0";
}

class ScreenSizeE2e : public e2e::WallFixture {
 protected:
  std::string Log() { return dir.Exists("calls.log") ? dir.Read("calls.log") : ""; }
  // The short line on row 1, then the caller handed back: status 0, the
  // connection open, the call logged as its end with the size.
  void ExpectHandedBack(const std::string& size) {
    Session& s = *session;
    EXPECT_TRUE(s.WaitRow(1, "Needs 80x24, yours is " + size)) << s.Row(1);
    EXPECT_EQ(s.WaitExit(), 0);
    EXPECT_TRUE(s.ConnectionOpen()) << "handed back, not hung up";
    EXPECT_LE(e2e::Trim(s.Row(1)).size(), 38u);
    EXPECT_TRUE(Contains(Log(), " end=quit ")) << Log();
    EXPECT_TRUE(Contains(Log(), " size=" + size + "\n")) << Log();
  }
};

// A telnet client that reports its window: the wall at the top left of a
// big one and of 80 x 24; on a smaller one the short line and the caller
// back to the board.
TEST_F(ScreenSizeE2e, ATelnetClientsReportDecidesWhatTheCallerGets) {
  dir.Config("DOOR32.SYS");
  dir.Write("DOOR32.SYS", Door32);
  const struct {
    int Cols, Rows;
    bool Fits;
  } cases[] = {{132, 50, true}, {80, 24, true}, {40, 20, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Cols) + "x" + std::to_string(c.Rows));
    dir.Write("calls.log", "");
    e2e::Launch launch = e2e::InDir(dir, SCRAWLX_BINARY, {"scrawlx.cfg", "--log=calls.log"});
    launch.Rows = c.Rows;
    launch.Cols = c.Cols;
    session = std::make_unique<Session>(launch);
    session->Send(Naws(c.Cols, c.Rows));
    if (!c.Fits) {
      ExpectHandedBack("40x20");
      continue;
    }
    ASSERT_TRUE(WaitForBar()) << session->Received();
    session->WaitQuiet();
    EXPECT_EQ(session->Row(3).substr(0, 4), session->Row(21).substr(0, 4));
    for (int row = 24; row <= c.Rows; ++row) EXPECT_EQ(e2e::Trim(session->Row(row)), "") << row;
    for (int row = 1; row <= 23; ++row)
      for (int col = 81; col <= c.Cols; ++col) ASSERT_EQ(session->At(row, col).Glyph, " ") << row << "," << col;
    Post("sized " + std::to_string(c.Cols));
    EXPECT_EQ(Wall().back(), "sized " + std::to_string(c.Cols) + " - (john doe)");
    ExpectCallEndsOpen();
    EXPECT_FALSE(Contains(Log(), "size=")) << Log();
  }
}

// The terminal's own answer from the far corner: a phone's screen is
// believed; 1;1 from a terminal that did not move is not, and the caller
// gets the wall at 80 x 24.
TEST_F(ScreenSizeE2e, TheCornersReportIsBelievedOnlyWhenAScreenCanBeThatSize) {
  dir.Write("calls.log", "");
  e2e::Launch phone = Door({"--log=calls.log"});
  phone.Rows = 20;
  phone.Cols = 40;
  session = std::make_unique<Session>(phone);
  ExpectHandedBack("40x20");

  e2e::Launch stuck = Door({"--log=calls.log"});
  stuck.Mute = true;
  session = std::make_unique<Session>(stuck);
  Session& s = *session;
  ASSERT_TRUE(s.WaitUntil([&] { return Contains(s.Received(), "\x1B[999;999H\x1B[6n"); }));
  s.Send("\x1B[1;1R\x1B[1;1R\x1B[1;7R");  // the corner, then the encoding question's two
  ASSERT_TRUE(WaitForBar()) << s.Row(1);
  s.WaitQuiet();
  ExpectCallEndsOpen();
}

// A caller on a pseudo-terminal whose window changes: a size that still
// fits gets the wall drawn again; one too small the short line, and the
// caller is handed back at their next key.
TEST_F(ScreenSizeE2e, APseudoTerminalResizedDuringTheCall) {
  dir.Write("calls.log", "");
  Start(Session::Door(dir, {"scrawlx.cfg", "--log=calls.log"}, e2e::Link::Pty));
  Session& s = *session;
  s.WaitQuiet();
  s.ClearReceived();
  s.Resize(30, 100);
  ASSERT_TRUE(s.WaitUntil([&] { return Contains(s.Received(), "\x1B[2J"); })) << "no repaint";
  ASSERT_TRUE(WaitForBar());
  s.WaitQuiet();
  EXPECT_EQ(s.Row(3).substr(0, 4), s.Row(21).substr(0, 4));
  s.Resize(20, 60);
  ASSERT_TRUE(s.WaitRow(1, "Needs 80x24, yours is 60x20"));
  s.WaitQuiet();
  EXPECT_FALSE(s.WaitExit(200)) << "it waits for a key";
  s.Send("x");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_TRUE(Contains(Log(), " end=quit ")) << Log();
  EXPECT_TRUE(Contains(Log(), " size=60x20\n")) << Log();
}

// Cursor reports and device attributes that come late are no keys: at the
// bar none moves the choice or picks it, in the post field none is typed.
TEST_F(ScreenSizeE2e, LateTerminalAnswersActAsNoKeys) {
  Start();
  Session& s = *session;
  s.WaitQuiet();
  const std::string late = "\x1B[24;80R\x1B[?1;2c\x1B[5;1R";
  s.Send(late);
  s.WaitQuiet();
  EXPECT_EQ(Selected(), 2) << "the bar did not move";
  EXPECT_FALSE(s.WaitExit(200)) << "no Enter was taken";
  s.Send(" ");
  ASSERT_TRUE(s.WaitUntil([&] { return Selected() == 1; }));
  s.Send("\r");
  ASSERT_TRUE(s.WaitRow(22, "(john doe) - "));
  s.Send("ab" + late + "c" + late + "\r");
  ASSERT_TRUE(WaitForBar());
  s.WaitQuiet();
  EXPECT_EQ(Wall().back(), "abc - (john doe)");
  ExpectCallEndsOpen();
}

}  // namespace
