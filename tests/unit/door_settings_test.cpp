/*
 * Checks the table of 37 texts and 20 numbers that a door's settings are filled with from the
 * details of one call. Each test takes the setup from Caller, changes a field where it needs to,
 * and compares what FillDoorCall returns by position or by identifier. Positions are part of what
 * is checked, so moving an entry in the table fails here even when its value is right.
 */
#include "app/door_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

const std::string E = "\r\n";
// A std::string, so that the chains of literals below can be joined with +.
const std::string Esc = "\x1B";

scrawlx::CallSetup Caller() {
  scrawlx::CallSetup s;
  // The mixed case is deliberate input: the greeting, text 3, must show both names in lower case,
  // while the connection, port, graphics and minutes come back unchanged as texts 32 to 35.
  s.UserName = "JOHN Doe";
  s.SysopName = "Big SYSOP";
  s.ConnectionText = "38400 BAUD,N,8,1";
  s.PortText = "2";
  s.GraphicsText = "1";
  s.MinutesText = "45";
  return s;
}

// The texts by position, as this door's settings table gives them.
TEST(DoorCall, TextsInTableOrder) {
  doorkit::DoorCall call = scrawlx::FillDoorCall(Caller());
  const std::string texts[37] = {
      "\f" + E + E + Esc + "[0;1m" + Esc + "[30m\xFE\xFE " + Esc + "[0;31msysop " + Esc + "[0;31mchat " + Esc +
          "[0;31mmode " + Esc + "[0;31mstarted " + Esc + "[1;37m...",
      Esc + "[30m\xFE\xFE " + Esc + "[0;31mpress " + Esc + "[1;37m[" + Esc + "[31mESC" + Esc + "[37m] " + Esc +
          "[0;31mto " + Esc + "[0;31mquit " + Esc + "[1;37m..." + E,
      E + Esc + "[30m\xFE\xFE " + Esc + "[0;31mhey " + Esc + "[1mjohn doe" + Esc + "[37m, " + Esc +
          "[0;31mthis is " + Esc + "[1mbig sysop" + Esc + "[1;37m!" + E,
      "",
      "",
      E + E + Esc + "[30m\xFE\xFE " + Esc + "[0;31mlater " + Esc + "[1;37m...." + E,
      "Wake Up!",
      Esc + "[2J" + Esc + "[H" + Esc + "[15;19H" + Esc + "[0;5;31m** " + Esc + "[0mInactivity Timeout - Returning to BBS " + Esc +
          "[5;31m**",
      "ERROR: ",
      "\f",
      "\f",
      "P",
      "S",
      " Hanging Up...",
      "No Carrier, Communication Lost.",
      E + E + "Data file not found." + E,
      "  Returning to BBS...",
      "Exceeded  ",
      E + E + "**** Time Limit Exceeded. Call Back Tomorrow ****" + E + E,
      "More Y/N? ",
      "Y",
      "N",
      "\b\b\b\b\b\b\b\b\b\b\b\b",
      "",
      " Paused   ",
      Esc + "[1;1H" + Esc + "[1;37;41m SysOp is in DOS - Please Wait ..." + std::string(46, ' ') + Esc + "[0;1;37m" +
          Esc + "[1;1H",
      Esc + "[1;1H" + Esc + "[1;37;41m Drop to DOS - Type EXIT to return" + std::string(46, ' ') + Esc + "[0;1;37m" +
          Esc + "[3;1H",
      Esc + "[1;1H" + Esc + "[0;1;37m" + std::string(80, ' ') + Esc + "[1;1H",
      E + "**** Warning: Less than 2 minutes remaining this call." + E,
      "",
      "",
      "38400 BAUD,N,8,1",
      "2",
      "1",
      "45",
      "",
      "",
  };
  for (int i = 0; i < 37; ++i) EXPECT_EQ(call.Texts[i], texts[i]) << "text " << i + 1;
  // 34 characters and the 46 spaces after them make 80, so the red bar covers a whole row.
  EXPECT_EQ(std::string(" SysOp is in DOS - Please Wait ...").size(), 34u);
  EXPECT_EQ(std::string(" Drop to DOS - Type EXIT to return").size(), 34u);
}

TEST(DoorCall, NumbersInTableOrder) {
  doorkit::DoorCall call = scrawlx::FillDoorCall(Caller());
  const int16_t numbers[20] = {55, 15, 360, 18, 72, 24, 1, 0, 1, 0, 5, 1, 120, 0, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(call.Numbers[i], numbers[i]) << "number " << i + 1;
  // The local screen obeys AVATAR codes for AVATAR callers only.
  const std::pair<const char*, int16_t> avatar[] = {{"0", 0}, {"1", 0}, {"2", 1}, {"4", 1}, {" 3", 1}, {"", 0}};
  // The text is read as a number: " 3" counts despite its space, an empty text counts as 0, and
  // only the values above 1 switch the codes on.
  for (auto [graphics, codes] : avatar) {
    scrawlx::CallSetup s = Caller();
    s.GraphicsText = graphics;
    EXPECT_EQ(scrawlx::FillDoorCall(s).Number(doorkit::NumberId::AvatarCodes), codes) << "'" << graphics << "'";
  }
}

TEST(DoorCall, GreetingWithAnEmptySysopName) {
  scrawlx::CallSetup s = Caller();
  s.SysopName = "";
  std::string greeting = scrawlx::FillDoorCall(s).Text(doorkit::TextId::ChatGreetingText);
  // Only the name drops out; the colour codes on both sides of it stay and now follow each other
  // directly.
  EXPECT_NE(greeting.find("this is " + Esc + "[1m" + Esc + "[1;37m!"), std::string::npos);
}

}  // namespace
