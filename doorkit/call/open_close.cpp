/*
 * Opens a call in a fixed order: hooks, a copy of the settings, the state worked out from them,
 * the serial side, then the clock, status line, watchdogs and the caller's terminal. Each step
 * reads what earlier ones left in the door. The values the port was opened with stay in the call
 * state, so that DoorRunProgram can close the port and open it again alike. The setters change the
 * door's copy of the settings, not the DoorCall it was opened from.
 */
#include "doorkit/call/open_close.h"

#include <cstdint>

#include "doorkit/call/call_end_internal.h"
#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/chat_shell.h"
#include "doorkit/call/clock_count.h"
#include "doorkit/call/encoding_question.h"
#include "doorkit/call/key_input.h"
#include "doorkit/call/status_line.h"
#include "doorkit/call/watchdogs_internal.h"
#include "doorkit/call/watchdogs.h"
#include "doorkit/output/local_screen.h"
#include "doorkit/output/interpreter.h"
#include "doorkit/output/output_parts_internal.h"
#include "doorkit/output/output_path.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "platform/system.h"

namespace doorkit {
namespace {

// The serial open of a call: the port the settings name, or port 1 for a
// caller whose stream was chosen by a switch while the drop file says 0.
void OpenPort(Door& door, int16_t flowControl, int16_t& irqLine) {
  int port = CallOf(door).Call.PortNumber != 0 ? CallOf(door).Call.PortNumber : 1;
  int irq = irqLine;
  door.Os.Serial.SerialOpen(port, irq, 8, 0, 0, 0, flowControl, 0);
  CallOf(door).Call.SavedPort = port;
  CallOf(door).Call.SavedFlowControl = flowControl;
  CallOf(door).Call.SavedIrq = irq;
  door.Os.Serial.SerialSetCarrierWatch(1);
  CallOf(door).Call.KitPortMode = 0;
}

// Serves a local call and any mode but 1. The -1 it leaves in KitPortMode tells DoorRunProgram
// that there is no port to close or reopen.
void OpenNothing(Door& door) {
  int none = 0;
  door.Os.Serial.SerialOpen(0, none, 8, 0, 0, 0, 0, 0);
  door.Os.Serial.SerialSetCarrierWatch(1);
  CallOf(door).Call.KitPortMode = -1;
}

// Needs the values OpenPort saved, so it may run only after that function.
void ReopenPort(Door& door) {
  CallState& call = CallOf(door).Call;
  door.Os.Serial.SerialOpen(call.SavedPort, call.SavedIrq, 8, 0, 0, 0, call.SavedFlowControl, 0);
}

}  // namespace

int16_t AvatarCodesFor(std::string_view graphics) {
  // A text that reads as 1 gives 0; one that reads as 2 or 3 gives 1.
  return static_cast<int16_t>(TextNumber(graphics)) >= 2 ? 1 : 0;
}

void DoorOpen(Door& door, const DoorCall& call, int16_t& portMode, int16_t& flowControl,
              int16_t& irqLine) {
  // The hooks by which lower parts of the kit reach the call's own.
  OutputOf(door).Hooks.AfterSend = [&door](SendKind sent) {
    // After a cleared screen the whole status line is drawn again; other sends get the tick alone,
    // without the time warning. The hook holds the door by reference, so the door must outlive it.
    StatusUpdate(door, sent == SendKind::ClearScreen ? StatusMode::Redraw : StatusMode::Tick);
  };
  CallOf(door).SysopChat = SysopChat;
  CallOf(door).SysopShell = SysopShell;
  ClearLocalScreen(door);
  // From here on the code reads and changes this copy; the switch-off of the status line below
  // does not reach `call`.
  door.Settings = call;
  CallState& state = CallOf(door).Call;
  state.ScreenRows = door.Settings.Number(NumberId::ScreenRows);
  // The status line lives on row 25, so a taller screen leaves no place for it: 43 rows become 25
  // with the line off, while 24 rows keep it.
  if (state.ScreenRows > 24) {
    state.ScreenRows = 25;
    door.Settings.Number(NumberId::StatusLineOn) = 0;
  }
  // What the PC probes find on Linux: a colour screen.
  OutputOf(door).Screen.MonoAdapter = platform::VideoIsMonochrome();
  LocalScreenInit(OutputOf(door).Screen, OutputOf(door).Terminal, state.ScreenRows);
  state.BellText = "\x07";
  state.InactivityLimit = door.Settings.Number(NumberId::InactivitySeconds);
  state.DisplayKeysEnabled = 1;
  state.PortNumber = static_cast<int16_t>(TextNumber(door.Settings.Text(TextId::PortText)));
  OutputOf(door).Emulation.Level = static_cast<int16_t>(TextNumber(door.Settings.Text(TextId::GraphicsText)));
  OutputOf(door).Terminal.AvatarEnabled = door.Settings.Number(NumberId::AvatarCodes) != 0;

  // A caller on a stream chosen by a switch is remote whatever the port.
  state.LocalCall = state.PortNumber == 0 && !door.Os.Serial.HasStream() ? 1 : 0;
  // The order of these tests matters: a local call becomes -1 before 0 is turned into 1. A remote
  // call asked for with 0 is opened as 1, and one asked for with -1 opens nothing.
  if (state.LocalCall) portMode = -1;
  // No FOSSIL driver answers on Linux: the device is driven directly.
  if (portMode == 0) portMode = 1;
  if (portMode == 1) {
    OpenPort(door, flowControl, irqLine);
  } else {
    OpenNothing(door);
  }

  // The clock must start before the first status update, which reads it. The clear comes last, so
  // the door begins on an empty screen.
  ClockStart(door);
  StatusUpdate(door, StatusMode::Redraw);
  WatchdogPoll(door);
  SettleCallerTerminal(door);
  DoorClearScreen(door);
}

void DoorRunProgram(Door& door, const std::string& command) {
  // Read once, before the close, so that close and reopen stay paired. The console is taken back
  // before the port is opened again.
  bool port = CallOf(door).Call.KitPortMode >= 0;
  if (port) door.Os.Serial.SerialClose();
  door.Os.Local.Suspend();
  door.Os.Sys.RunCommand(command);
  door.Os.Local.Resume(door.Os.Video);
  if (port) ReopenPort(door);
}

int DetectRip(Door& door) {
  // Bytes typed ahead would be read as the answer, so they go first. The backspace sent after the
  // query wipes a "!" that a terminal without RIP may show. The second flush drops what follows
  // the three letters compared.
  FlushInput(door);
  DoorSend(door, "\x1B[!\x08");
  int rip = ReadAnswer(door, 3) == "RIP" ? 1 : 0;
  FlushInput(door);
  return rip;
}

std::string ReadAnswer(Door& door, int count) {
  std::string answer;
  // Silence costs 9 ticks here and 9 in the first pass, then gives an empty text. Three slow bytes
  // take at most 9 + 3 * 9 = 36 ticks.
  WaitTicks(door, 9);
  for (int i = 0; i < count; ++i) {
    if (!InputWithin(door, 9)) break;
    answer += ReadRemoteChar(door);
  }
  return answer;
}

void SetDoorNumber(Door& door, int index, int16_t value) {
  // Ids count from 1 and the array from 0, so id 1 is element 0.
  if (index >= 1 && index <= DoorNumberCount) door.Settings.Numbers[static_cast<size_t>(index - 1)] = value;
}

void SetDoorText(Door& door, int index, std::string_view text) {
  if (index >= 1 && index <= DoorTextCount) door.Settings.Texts[static_cast<size_t>(index - 1)] = text;
}

void SetWatchCarrier(Door& door, int value) {
  door.Settings.Number(NumberId::WatchCarrier) = static_cast<int16_t>(value);
}

void SetSysopExitKeys(Door& door, int value) {
  door.Settings.Number(NumberId::SysopExitKeys) = static_cast<int16_t>(value);
}

void SetSysopTimeKeys(Door& door, int value) {
  door.Settings.Number(NumberId::SysopTimeKeys) = static_cast<int16_t>(value);
}

int GetEmulationLevel(const Door& door) { return OutputOf(door).Emulation.Level; }

PortSettings DoorOpen(Door& door, const DoorCall& call, PortSettings port) {
  // `port` is this function's own copy; the other overload changes it through references, and the
  // caller gets the result back.
  DoorOpen(door, call, port.PortMode, port.FlowControl, port.IrqLine);
  return port;
}

// The cast picks the overload that takes an int and checks the range; without it this function
// would call itself.
void SetDoorNumber(Door& door, NumberId id, int16_t value) { SetDoorNumber(door, static_cast<int>(id), value); }

void SetDoorText(Door& door, TextId id, std::string_view text) { SetDoorText(door, static_cast<int>(id), text); }

}  // namespace doorkit
