#include "doorkit/call/open_close.h"

#include <cctype>
#include <cstdlib>
#include <cstdint>

#include "doorkit/call/call_clock.h"
#include "doorkit/call/encoding_question.h"
#include "doorkit/call/key_input.h"
#include "doorkit/call/status_line.h"
#include "doorkit/call/watchdogs.h"
#include "doorkit/output/local_screen.h"
#include "doorkit/output/local_text.h"
#include "doorkit/output/output_path.h"

namespace doorkit {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void ClearLocalScreen(Door& door) {
  platform::VideoReset(door.Os.Video);
  door.Screen.CursorRow = 1;
  door.Screen.CursorCol = 1;
  LocalCellOffset(door.Screen);
}

// The serial open of a call: the port the settings name, or port 1 for a
// caller whose stream was chosen by a switch while the drop file says 0.
void OpenPort(Door& door, int16_t flowControl, int16_t& irqLine) {
  int port = door.Call.PortNumber != 0 ? door.Call.PortNumber : 1;
  int irq = irqLine;
  door.Os.Serial.SerialOpen(port, irq, 8, 0, 0, 0, flowControl, 0);
  door.Call.SavedPort = port;
  door.Call.SavedFlowControl = flowControl;
  door.Call.SavedFossil = 0;
  door.Call.SavedIrq = irq;
  door.Os.Serial.SerialSetCarrierWatch(1);
  door.Call.KitPortMode = 0;
}

void OpenNothing(Door& door) {
  int none = 0;
  door.Os.Serial.SerialOpen(0, none, 8, 0, 0, 0, 0, 0);
  door.Os.Serial.SerialSetCarrierWatch(1);
  door.Call.KitPortMode = -1;
}

void ReopenPort(Door& door) {
  CallState& call = door.Call;
  door.Os.Serial.SerialOpen(call.SavedPort, call.SavedIrq, 8, 0, 0, 0, call.SavedFlowControl,
                            call.SavedFossil);
}

}  // namespace

int32_t TextNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  uint32_t value = 0;
  if (i + 1 < text.size() && text[i] == '&' && std::isalpha(static_cast<unsigned char>(text[i + 1]))) {
    for (i += 2; i < text.size() && HexDigit(text[i]) >= 0; ++i) value = value * 16 + HexDigit(text[i]);
    return static_cast<int32_t>(value);
  }
  bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

int16_t AvatarCodesFor(std::string_view graphics) {
  return static_cast<int16_t>(TextNumber(graphics)) >= 2 ? 1 : 0;
}

void DoorOpen(Door& door, const DoorCall& call, int16_t& portMode, int16_t& flowControl,
              int16_t& irqLine) {
  door.AfterSend = StatusUpdate;
  ClearLocalScreen(door);
  door.Settings = call;
  CallState& state = door.Call;
  state.ScreenRows = door.Settings.Number(NumberId::ScreenRows);
  if (state.ScreenRows > 24) {
    state.ScreenRows = 25;
    door.Settings.Number(NumberId::StatusLineOn) = 0;
  }
  // What the PC probes find on Linux: no multitasker, a colour screen.
  state.MultitaskerKind = 0;
  state.DesqviewScreen = 0;
  door.Screen.MonoAdapter = platform::VideoIsMonochrome();
  LocalScreenInit(door.Screen, door.Terminal, state.ScreenRows);
  state.BellText = "\x07";
  state.InactivityLimit = door.Settings.Number(NumberId::InactivitySeconds);
  state.DisplayKeysEnabled = 1;
  state.PortNumber = static_cast<int16_t>(TextNumber(door.Settings.Text(TextId::PortText)));
  state.EmulationLevel = static_cast<int16_t>(TextNumber(door.Settings.Text(TextId::GraphicsText)));
  door.Terminal.AvatarEnabled = door.Settings.Number(NumberId::AvatarCodes) != 0;

  // A caller on a stream chosen by a switch is remote whatever the port.
  state.LocalCall = state.PortNumber == 0 && !door.Os.Serial.HasStream() ? 1 : 0;
  if (state.LocalCall) portMode = -1;
  // No FOSSIL driver answers on Linux: the device is driven directly.
  if (portMode == 0) portMode = 1;
  if (portMode == 1) {
    OpenPort(door, flowControl, irqLine);
  } else {
    OpenNothing(door);
  }

  ClockStart(door);
  StatusUpdate(door, 1);
  WatchdogPoll(door);
  SettleCallerEncoding(door);
  DoorClearScreen(door);
}

void DoorBeginEnding(Door& door, DoorEnd reason) {
  if (door.Call.Closing) return;
  door.Call.Closing = true;
  door.Call.EndReason = reason;
}

void DoorClose(Door& door) {
  door.Call.Closing = true;
  if (door.Call.EmulationLevel != 0) SendBoth(door, ResetCode(door));
  if (door.Call.LocalCall) {
    ClearLocalScreen(door);
  } else {
    StatusMessage(door, door.Settings.Text(TextId::ReturningText));
  }
  // Hands the caller back to the board: closing never ends the connection.
  if (door.Call.KitPortMode >= 0) door.Os.Serial.SerialClose();
  LocalPresent(door);
  if (door.OnClose) door.OnClose(door.Call.EndReason);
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

void DoorRunProgram(Door& door, const std::string& command) {
  bool port = door.Call.KitPortMode >= 0;
  if (port) door.Os.Serial.SerialClose();
  door.Os.Local.Suspend();
  door.Os.Sys.RunCommand(command);
  door.Os.Local.Resume(door.Os.Video);
  if (port) ReopenPort(door);
}

int DetectRip(Door& door) {
  FlushInput(door);
  DoorSend(door, "\x1B[!\x08");
  int rip = ReadAnswer(door, 3) == "RIP" ? 1 : 0;
  FlushInput(door);
  return rip;
}

std::string ReadAnswer(Door& door, int count) {
  std::string answer;
  WaitTicks(door, 9);
  for (int i = 0; i < count; ++i) {
    if (!InputWithin(door, 9)) break;
    answer += ReadRemoteChar(door);
  }
  return answer;
}

void SetDoorNumber(Door& door, int index, int16_t value) {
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

int GetEmulationLevel(const Door& door) { return door.Call.EmulationLevel; }

void DoorAddTimer(Door& door, int seconds, std::function<void()> job) {
  int32_t interval = seconds * 182 / 10;
  if (interval < 1) interval = 1;
  door.Timers.push_back(DoorTimer{interval, RunningTicks(door) + interval, std::move(job)});
}

void DoorRunTimers(Door& door) {
  if (door.Call.TimersRunning || door.Timers.empty()) return;
  door.Call.TimersRunning = true;
  int32_t now = RunningTicks(door);
  for (size_t i = 0; i < door.Timers.size(); ++i) {
    if (now < door.Timers[i].DueTicks) continue;
    door.Timers[i].DueTicks = now + door.Timers[i].IntervalTicks;
    auto job = door.Timers[i].Job;  // the job may add timers
    if (job) job();
  }
  door.Call.TimersRunning = false;
}

}  // namespace doorkit
