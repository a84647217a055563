/*
 * Connects the caller's stream, opens the call and turns away callers the wall cannot serve.
 * OpenCallerStream runs first, since AdmitCaller opens the call on the stream it started.
 * AdmitCaller then starts the status clock and makes three checks in a fixed order: ANSI, the
 * barred names, the screen size. A refusal shows its reason, closes the door and does not come
 * back, so a return from AdmitCaller means that all three were passed.
 */
#include "app/admission.h"

#include <string>

#include "app/call_log.h"
#include "app/command_line.h"
#include "app/startup_screen.h"
#include "app/status_bar.h"
#include "app/text.h"
#include "doorkit/call/caller_size.h"
#include "doorkit/call/caller_stream.h"
#include "doorkit/call/door_system.h"
#include "doorkit/call/key_input.h"
#include "doorkit/call/local_console.h"
#include "doorkit/call/open_close.h"
#include "doorkit/files/cp437_text.h"
#include "doorkit/files/text_files.h"
#include "doorkit/output/output_path.h"
#include "doorkit/prompts/door_start.h"
#include "doorkit/prompts/text_utils.h"

namespace scrawlx {
namespace {

constexpr int ClockSeconds = 5;

// Sends plain text with no escape sequence, as this caller's terminal may not read one. For the
// same reason it waits with DoorGetKey and not with PressAnyKey, which places its prompt by ANSI
// codes.
[[noreturn]] void RefuseWithoutAnsi(doorkit::Door& door) {
  doorkit::DoorNewLines(door, 11);
  for (std::string_view line : {
           "                             This door requires ANSI.",
           "    Your BBS did not detect ANSI; Please try again with an ANSI Comm Program!",
           "",
           "",
           "                               << Press Any Key >>",
       })
    doorkit::DoorSendLine(door, line);
  doorkit::DoorGetKey(door);
  doorkit::DoorClose(door);
}

// Byte C4 is the CP437 horizontal line, drawn along row 3 in alternating bright and dark red. The
// reset at the end keeps the red out of whatever is sent next.
constexpr std::string_view RedRule =
    "\x1B[3;1H\x1B[0;1m \x1B[31m\xC4\xC4\x1B[0;31m\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\x1B[1m\xC4\xC4"
    "\x1B[0;31m\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\x1B[1m\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\x1B[0;31m\xC4\xC4\xC4\xC4\xC4\xC4\x1B[1m\xC4\xC4\xC4\xC4\x1B[0;31m\xC4\xC4\xC4\xC4\xC4\xC4\xC4\x1B[1m\xC4\xC4"
    "\x1B[0;31m\xC4\xC4\xC4\xC4\xC4\xC4\x1B[1m\xC4\xC4\xC4\xC4\x1B[0;31m\xC4\xC4\xC4\xC4\x1B[1m\xC4\xC4\xC4\xC4"
    "\x1B[0;31m\xC4\xC4\x1B[0m";

[[noreturn]] void RefuseBarred(App& app, doorkit::Door& door) {
  LocalStatusBar(app);
  const std::string& title = app.Setup.Title;
  // Right-aligns the title on row 2 with one column left free: 18 characters start at column 80 -
  // 18 = 62 and end at 79. The title must stay shorter than 80 characters.
  doorkit::DoorSend(door, "\x1B[2;" + doorkit::NumText(static_cast<int16_t>(80 - title.size())) + "H\x1B[1;37m" +
                              title);
  doorkit::DoorSend(door, RedRule);
  doorkit::DoorSendLine(door,
                        "\x1B[0m\x1B[4;1H You are not  allowed in  this door.  Talk to  your  SysOp about  access "
                        "to it.");
  PressAnyKey(door);
  doorkit::DoorClose(door);
}

// A stop signal cut the stream's opening short (a --connect that waited):
// the door ends as any stop signal ends it, not as a start-up error.
[[noreturn]] void EndBeforeTheCall(App& app) {
  using doorkit::DoorEnd;
  // The line must be written first, because DoorEndProgram does not return.
  WriteCallLog(app, EndWord(doorkit::DoorStopIsHangUp(app.Door) ? DoorEnd::Hangup : DoorEnd::Signal));
  doorkit::DoorEndProgram(app.Door, 0);
}

// The caller's screen as COLSxROWS.
std::string SizeWord(const doorkit::Door& door) {
  const auto size = doorkit::DoorCallerSize(door);
  return std::to_string(size.Columns) + "x" + std::to_string(size.Rows);
}

}  // namespace

void OpenCallerStream(App& app, doorkit::Door& door) {
  const CallSetup& setup = app.Setup;
  doorkit::DoorCaller caller;
  caller.ComPort = doorkit::TextNumber(setup.PortText);
  caller.PortError = setup.PortError;
  caller.Stream = setup.DropStream;
  std::string error = doorkit::DoorStartStream(door, setup.Switches, caller, DoorProgram().Name);
  // A stop request is tested before the plain error, because an opening that was cut short also
  // comes back with an error text and would otherwise reach StartupError.
  if (!error.empty() && doorkit::DoorStopRequested(app.Door)) EndBeforeTheCall(app);
  if (!error.empty()) StartupError(app, error);
}

// Compares whole lines, not parts of them: "night owl" is barred by a line "  Night Owl ", but not
// by "Night Owl 2".
bool IsBarred(std::string_view userName) {
  const std::string name = doorkit::UpperText(Trim(userName));
  doorkit::TextFile file(BadUsersFileName);  // finds the name as FileExists does; a missing file has no line
  std::string line;
  // The line becomes CP437 before it is trimmed and upper-cased, so that both sides of the
  // comparison are in one encoding.
  while (file.ReadLine(line))  // the sysop's editor may write UTF-8
    if (doorkit::UpperText(Trim(doorkit::TextLineAsCp437(line))) == name) return true;
  return false;
}

void AdmitCaller(App& app, doorkit::Door& door) {
  doorkit::DoorShowCursor(app.Door, false);
  // Starts again from the default port numbers; what DoorOpen settled on is stored back below.
  app.Port = PortSettings{};
  const doorkit::PortSettings opened =
      doorkit::DoorOpen(door, app.Settings, {app.Port.PortMode, app.Port.FlowControl, app.Port.IrqLine});
  app.Port = {opened.PortMode, opened.FlowControl, opened.IrqLine};
  // The timer keeps a reference to `app`, so the App must outlive the door's timers.
  doorkit::DoorAddTimer(door, ClockSeconds, [&app] { StatusClockTick(app); });
  doorkit::DoorClearScreen(door);
  app.Out.WindowTop = 1;
  app.Out.WindowBottom = 25;
  LocalStatusBar(app);
  // Comes before RefuseBarred, whose screen is drawn with ANSI codes. Only the exact text "0" is
  // refused; a local run sets "1" and passes.
  if (app.Setup.GraphicsText == "0") RefuseWithoutAnsi(door);
  if (IsBarred(app.Setup.UserName)) RefuseBarred(app, door);
  if (!ScreenFitsWall(door)) HandBackTooSmall(app, door, false);
}

// Both sides must be large enough: 132x24 fits, 132x23 does not.
bool ScreenFitsWall(const doorkit::Door& door) {
  const auto size = doorkit::DoorCallerSize(door);
  return size.Columns >= WallColumns && size.Rows >= WallRows;
}

std::string TooSmallText(const doorkit::Door& door) {
  return "Needs " + std::to_string(WallColumns) + "x" + std::to_string(WallRows) + ", yours is " +
         SizeWord(door);
}

void HandBackTooSmall(App& app, doorkit::Door& door, bool waitForKey) {
  // Set before DoorClose, whose hook writes the call log and takes the size= word from here.
  app.Log.Size = SizeWord(door);
  doorkit::DoorClearScreen(door);
  doorkit::DoorSendLine(door, TooSmallText(door));
  if (waitForKey) doorkit::DoorGetKey(door);
  doorkit::DoorClose(door);
}

void PressAnyKey(doorkit::Door& door) {
  doorkit::DoorSend(door, "\x1B[23;31H\x1B[0;33m<\x1B[1m< \x1B[1;37mPress Any Key \x1B[1;33m>\x1B[0;33m>");
  doorkit::DoorGetKey(door);
  // The prompt fills columns 31 to 49, and grey brackets close in on it from both ends. At i = 31
  // they stand at columns 31 and 49, at i = 32 on 32 and 48, and the blank sent with each bracket
  // wipes the one before it.
  for (int i = 31; i <= 40; ++i) {
    doorkit::DoorGotoXY(door, 23, i - 1);
    doorkit::DoorSend(door, "\x1B[1;30m <");
    doorkit::DoorGotoXY(door, 23, 80 - i);
    doorkit::DoorSend(door, "\x1B[1;30m> ");
  }
  // The last step leaves a bracket at column 40, where the two sides met; this blank removes it.
  doorkit::DoorSend(door, "\x1B[23;40H ");
}

}  // namespace scrawlx
