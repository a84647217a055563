/*
 * Paints row 25 of the local screen on blue from the call's setup and the door's clock. A full
 * draw blanks the row, lays down labels and brackets, then fills in the clock, name and title; a
 * tick rewrites just the clock and title over what is there. Both end by resetting the colour,
 * since Put leaves its own behind.
 */
#include "app/status_bar.h"

#include <cstdio>
#include <string_view>

#include "doorkit/call/door_system.h"
#include "doorkit/call/local_console.h"

namespace scrawlx {
namespace {

constexpr int Row = 25;
constexpr int Blue = 1;
constexpr int Grey = 7, DarkGrey = 8, White = 15, BlinkingDarkGrey = 24;

void Put(App& app, int foreground, int col, std::string_view text) {
  // A foreground above 15 carries over into the background: 24 becomes 8 on 9, blue plus 8.
  doorkit::LocalTextColour(app.Out, foreground & 15, foreground > 15 ? Blue + 8 : Blue);
  doorkit::LocalTextPut(app.Door, app.Out, Row, col, text);
}

std::string ClockText(App& app) {
  const doorkit::DoorTime now = doorkit::DoorLocalTime(app.Door);
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", now.Hour % 100, now.Minute % 100);
  return text;
}

// The speed: the connection text up to its first blank (all of it when it
// has none).
std::string_view Speed(const CallSetup& setup) {
  std::string_view connection = setup.ConnectionText;
  return connection.substr(0, connection.find(' '));
}

void PutClock(App& app) {
  Put(app, White, 58, ClockText(app));
  Put(app, BlinkingDarkGrey, 60, ":");
}

void PutTitle(App& app) {
  const std::string& title = app.Setup.Title;
  Put(app, White, CentreColumn(static_cast<int>(title.size())), title);
}

void LeaveColour(App& app) { doorkit::LocalTextColour(app.Out, White, 0); }

}  // namespace

int CentreColumn(int length) {
  int twice = 80 - length;  // twice the column
  int column = twice / 2;
  // Integer division drops the half, so an odd column moves away from zero to the even one: length
  // 77 gives 1.5, then 2; length 75 gives 2.5 and stays 2.
  if (twice % 2 != 0 && column % 2 != 0) column += twice > 0 ? 1 : -1;
  return column;
}

void LocalStatusBar(App& app) {
  const CallSetup& setup = app.Setup;
  const int nameEnd = 9 + static_cast<int>(setup.UserName.size());
  const std::string_view speed = Speed(setup);
  // The speed ends at column 71, against the bracket at 72: five characters start at 67.
  const int speedStart = 72 - static_cast<int>(speed.size());

  Put(app, White, 1, std::string(80, ' '));
  Put(app, Grey, 2, "Name");
  Put(app, Grey, speedStart, speed);
  Put(app, Grey, 75, setup.GraphicsText != "0" ? "ANSi" : "ASKE");
  Put(app, DarkGrey, 6, ": [");
  Put(app, DarkGrey, nameEnd, "]");
  Put(app, DarkGrey, 29, "\xB3");
  Put(app, DarkGrey, 50, "\xB3  [  :      ]");
  Put(app, DarkGrey, speedStart - 1, "[");
  Put(app, DarkGrey, 72, "] [");
  Put(app, DarkGrey, 79, "]");
  PutClock(app);
  Put(app, White, 9, setup.UserName);
  PutTitle(app);
  Put(app, Grey, 54, "Tm");
  LeaveColour(app);
}

void StatusClockTick(App& app) {
  PutClock(app);
  PutTitle(app);
  LeaveColour(app);
}

}  // namespace scrawlx
