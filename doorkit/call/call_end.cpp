/*
 * Ends a call in steps the different endings share: record the reason, tell whoever can still see
 * it, then go through DoorClose, which closes the port and stops the program. The first recorded
 * reason stays, so trouble met during an ending does not change what OnClose is told. Text meant
 * for the caller has to be sent before HangUp, which drops the connection, or DoorClose, which
 * closes the port.
 */
#include "doorkit/call/call_end.h"

#include <cstdlib>

#include "doorkit/call/call_end_internal.h"
#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/line_io.h"
#include "doorkit/call/status_row.h"
#include "doorkit/output/local_screen.h"
#include "doorkit/output/local_side.h"
#include "doorkit/output/local_text_internal.h"
#include "doorkit/output/output_parts_internal.h"
#include "doorkit/output/output_path.h"
#include "doorkit/output/terminal_codes.h"
#include "platform/serial.h"
#include "platform/system.h"

namespace doorkit {

// The kit's own record of the cursor counts from 1 and has to be reset together with the video
// memory.
void ClearLocalScreen(Door& door) {
  platform::VideoReset(door.Os.Video);
  OutputOf(door).Screen.CursorRow = 1;
  OutputOf(door).Screen.CursorCol = 1;
  LocalCellOffset(OutputOf(door).Screen);
}

void DoorBeginEnding(Door& door, DoorEnd reason) {
  if (CallOf(door).Call.Closing) return;
  CallOf(door).Call.Closing = true;
  CallOf(door).Call.EndReason = reason;
}

void DoorClose(Door& door) {
  // EndReason is left alone here: a close with no ending begun before it reports the default,
  // Quit.
  CallOf(door).Call.Closing = true;
  if (OutputOf(door).Emulation.Level != 0) SendBoth(door, ResetCode(door));
  if (CallOf(door).Call.LocalCall) {
    ClearLocalScreen(door);
  } else {
    StatusMessage(door, door.Settings.Text(TextId::ReturningText));
  }
  // Hands the caller back to the board: closing never ends the connection.
  if (CallOf(door).Call.KitPortMode >= 0) door.Os.Serial.SerialClose();
  LocalPresent(door);
  // A port the kit held is closed by now, so the hook cannot count on reaching the caller.
  if (door.OnClose) door.OnClose(CallOf(door).Call.EndReason);
  door.Os.Sys.EndProgram(0);
  std::abort();  // EndProgram does not return
}

void DoorFatal(Door& door, std::string_view text) {
  DoorBeginEnding(door, DoorEnd::Error);
  ClearLocalScreen(door);
  LocalText out;
  platform::VideoMemory& video = door.Os.Video;
  LocalTextWriteLine(video, out, "");
  std::string message = door.Settings.Text(TextId::ErrorPrefixText);
  message += text;
  LocalTextWriteLine(video, out, message);
  LocalTextWriteLine(video, out, "");
  StatusClearRows(door);
  DoorClose(door);
}

void HangUp(Door& door) {
  StatusMessage(door, door.Settings.Text(TextId::HangingUpText));
  if (CallOf(door).Call.LocalCall) return;
  // A modem hangs up only when DTR stays low long enough, hence the wait between the two calls.
  SetDTR(door, 0);
  WaitTicks(door, door.Settings.Number(NumberId::HangUpTicks));
  SetDTR(door, 1);
}

void NoCarrierExit(Door& door) {
  DoorBeginEnding(door, DoorEnd::Carrier);
  StatusMessage(door, door.Settings.Text(TextId::NoCarrierText));
  WaitTicks(door, door.Settings.Number(NumberId::NoCarrierPauseTicks));
  DoorClose(door);
}

void TimeLimitExit(Door& door) {
  DoorBeginEnding(door, DoorEnd::Time);
  // One row below the door's own: with 24 rows the mark stands on row 25.
  DirectWrite(door, door.Settings.Text(TextId::ExceededMarkText), CallOf(door).Call.ScreenRows + 1, 70,
              door.Settings.Number(NumberId::StatusColour));
  SendBell(door);
  SendBoth(door, door.Settings.Text(TextId::TimeLimitText));
  HangUp(door);
  DoorClose(door);
}

void TimeWarning(Door& door, int32_t secondsLeft) {
  int warning = door.Settings.Number(NumberId::WarningSeconds);
  // Warns once, until TimeWarned is cleared, and strictly below the limit: at 300, 300 seconds
  // left stays silent and 299 warns. A limit of zero or less turns the warning off.
  if (warning > secondsLeft && CallOf(door).Watch.TimeWarned == 0 && warning > 0) {
    CallOf(door).Watch.TimeWarned = 1;
    SendBell(door);
    const std::string& text = door.Settings.Text(TextId::TimeWarningText);
    if (OutputOf(door).Emulation.Level == 0) {
      SendBoth(door, "\r\n" + text + "\r\n");
      return;
    }
    // On the last row the door uses, and the cursor put back: line ends
    // would scroll the door's screen from under its own cursor moves.
    std::string line;
    for (char c : text)
      if (c != '\r' && c != '\n') line += c;
    const int row = OutputOf(door).Screen.CursorRow, column = OutputOf(door).Screen.CursorCol;
    SendBoth(door, GotoCode(door, CallOf(door).Call.ScreenRows, 1) + line + GotoCode(door, row, column));
  }
}

}  // namespace doorkit
