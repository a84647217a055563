#include "doorkit/call/line_io.h"

#include <array>
#include <cstdlib>

#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/caller_input.h"
#include "doorkit/call/deadlines.h"
#include "doorkit/call/line_io_internal.h"
#include "doorkit/output/caller_text.h"
#include "doorkit/output/local_side.h"
#include "doorkit/output/output_path.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "platform/system.h"

namespace doorkit {
namespace {

// Sends what was gathered for the caller and draws the console, then
// blocks until either keyboard has more, a signal comes or `ticks` ticks
// have passed (sooner when typed keys settle). What both had ready must be
// read in first, or the wait would end at once.
void BlockOnce(Door& door, int32_t ticks) {
  DoorFlush(door);
  LocalPresent(door);
  std::array<int, 2> fds{door.Os.Serial.PollFd(), door.Os.Local.PollFd()};
  int ms = door.Os.Sys.MsToTicks(ticks);
  int settle = door.Os.Local.MsToSettle();
  if (settle >= 0 && settle < ms) ms = settle;
  door.Os.Sys.Wait(fds, ms);
}

}  // namespace

bool DoorKeyWaiting(Door& door) { return LocalKeyWaiting(door) && !door.Os.Local.AltHeld(); }

int InputReady(Door& door) {
  int remote = CallerByteWaiting(door) ? 1 : 0;
  return DoorKeyWaiting(door) ? 1 : remote;
}

bool LocalKeyWaiting(Door& door) {
  door.Os.Local.Pump();
  return door.Os.Local.KeyWaiting();
}

bool AltHeld(Door& door) {
  door.Os.Local.Pump();
  return door.Os.Local.AltHeld();
}

int ReadLocalKey(Door& door) {
  std::string key = door.Os.Local.ReadKey();
  if (key.empty()) return 0;
  if (key.size() >= 2 && key[0] == '\0') return -static_cast<uint8_t>(key[1]);
  return static_cast<uint8_t>(key[0]);
}

void WaitForEvent(Door& door, int32_t most) {
  DoorFlush(door);  // the echo of a key goes out before the next is taken
  // The tests read in what both have ready, so the block waits for more.
  if (door.Os.Sys.StopRequested() || CallerByteWaiting(door) || DoorKeyWaiting(door)) return;
  BlockOnce(door, TicksToDeadline(door, most));
}

void WaitTicks(Door& door, int n) {
  int32_t wanted = std::abs(n);
  int32_t last = door.Os.Sys.BiosTicks();
  int32_t passed = 0;
  while (passed < wanted) {
    // A stop request ends the wait: the call is about to close.
    if (door.Os.Sys.StopRequested()) return;
    door.Os.Serial.Pump();
    door.Os.Local.Pump();
    BlockOnce(door, wanted - passed);
    int32_t now = door.Os.Sys.BiosTicks();
    if (now != last) {
      passed += (now - last + platform::TicksPerDay) % platform::TicksPerDay;
      last = now;
    }
  }
}

void FlushInput(Door& door) {
  PurgeCallerInput(door);
  while (LocalKeyWaiting(door)) door.Os.Local.ReadKey();
}

std::string ReadRemoteChar(Door& door) {
  int byte = ReadCallerByte(door);
  if (byte < 0) return {};
  return std::string(1, static_cast<char>(byte));
}

int CarrierLost(Door& door) { return door.Os.Serial.SerialCarrierLost(); }

void SetDTR(Door& door, int flag) { door.Os.Serial.SerialSetDTR(flag); }

void SendRaw(Door& door, std::string_view text) { door.Os.Serial.SerialSend(ForCaller(door, text)); }

void SendBoth(Door& door, std::string_view text) {
  door.Os.Serial.SerialSend(ForCaller(door, text));
  LocalWrite(door, text);
}

void SendBell(Door& door) { SendRaw(door, CallOf(door).Call.BellText); }

void MissingFileNotice(Door& door) {
  DoorSendLine(door, door.Settings.Text(TextId::MissingFileText));
  WaitTicks(door, door.Settings.Number(NumberId::MissingFilePauseTicks));
}

}  // namespace doorkit
