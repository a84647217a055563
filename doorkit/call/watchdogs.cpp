#include "doorkit/call/watchdogs.h"

#include "doorkit/call/call_end_internal.h"
#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/caller_input.h"
#include "doorkit/call/caller_size_internal.h"
#include "doorkit/call/clock_count.h"
#include "doorkit/call/deadlines.h"
#include "doorkit/call/line_io_internal.h"
#include "doorkit/call/line_io.h"
#include "doorkit/call/status_line.h"
#include "doorkit/call/watchdogs_internal.h"
#include "doorkit/output/output_path.h"
#include "platform/serial.h"
#include "platform/system.h"

namespace doorkit {
namespace {

// Alt scan codes of the sysop's keys.
constexpr int AltR = 0x13, AltX = 0x2D, AltH = 0x23, AltJ = 0x24, AltC = 0x2E;
constexpr int AltMinus = 0x82, AltEquals = 0x83;
constexpr int32_t SysopMinuteTicks = 1080;
// What the door may still read of a caller whose carrier is gone: more
// than anyone types ahead, and a bound for one who sends on and takes nothing.
constexpr uint64_t ReadAfterLossBytes = 4096;

int Number(const Door& door, NumberId id) { return door.Settings.Number(id); }

int32_t TickSeconds(Door& door) { return door.Os.Sys.BiosTicks() / 18; }

// The call ends from here on: no watchdog starts a second ending.
void BeginEnding(Door& door, DoorEnd reason) { DoorBeginEnding(door, reason); }

bool TimeKeysOn(const Door& door) {
  return Number(door, NumberId::SysopTimeKeys) == 1 && Number(door, NumberId::ClockRunning) != 0;
}

void SysopKey(Door& door, int scan) {
  switch (scan) {
    case AltR:
    case AltX:
      if (Number(door, NumberId::SysopExitKeys) == 1) {
        BeginEnding(door, DoorEnd::Sysop);
        DoorClose(door);
      }
      break;
    case AltH:
      BeginEnding(door, DoorEnd::Sysop);
      HangUp(door);
      DoorClose(door);
    case AltJ:
      if (CallOf(door).SysopShell) CallOf(door).SysopShell(door);
      break;
    case AltC:
      ResetInactivity(door);
      if (Number(door, NumberId::ChatActive) == 0 && CallOf(door).SysopChat) CallOf(door).SysopChat(door);
      break;
    case AltMinus:
      if (TimeKeysOn(door)) {
        ResetInactivity(door);
        ClockAdjust(door, SysopMinuteTicks);
      }
      break;
    case AltEquals:
      if (TimeKeysOn(door)) {
        ResetInactivity(door);
        ClockAdjust(door, -SysopMinuteTicks);
      }
      break;
    default:
      break;  // any other Alt key is discarded
  }
}

// Bytes that arrived before the hang-up are still the caller's keys, so a
// line whose Enter came first is taken; the call ends once they are read.
bool ReadingAfterLoss(Door& door) {
  WatchState& watch = CallOf(door).Watch;
  if (!watch.CarrierGone) {
    watch.CarrierGone = true;
    watch.TakenAtLoss = CallOf(door).Input.Taken;
  }
  return CallOf(door).Input.Taken - watch.TakenAtLoss < ReadAfterLossBytes && CallerByteWaiting(door);
}

[[noreturn]] void InactivityExit(Door& door) {
  BeginEnding(door, DoorEnd::Inactivity);
  DoorSendLine(door, door.Settings.Text(TextId::InactivityText));
  WaitTicks(door, 54);
  HangUp(door);
  DoorClose(door);
}

}  // namespace

void WatchdogPoll(Door& door) {
  if (CallOf(door).Call.Closing) return;
  // Every Alt key at the front of the queue is the sysop's, however fast
  // they were typed: none of them reaches the door as an ordinary key.
  while (CallOf(door).Watch.InShell == 0 && AltHeld(door)) {
    int key = ReadLocalKey(door);
    if (key < 0) SysopKey(door, -key);
  }
  if (Number(door, NumberId::WatchCarrier) == 1) {
    // What came with a hang-up is read in before the stream reports it: a
    // stream that lost its carrier gives no more bytes.
    door.Os.Serial.Pump();
    if (door.Os.Serial.SerialCarrierLost() && !ReadingAfterLoss(door)) NoCarrierExit(door);
  }
  WatchCallerSize(door);
  // SIGHUP or SIGTERM: the board wants the line back.
  if (door.Os.Sys.StopRequested()) {
    BeginEnding(door, door.Os.Sys.StopIsHangUp() ? DoorEnd::Hangup : DoorEnd::Signal);
    DoorClose(door);
  }
}

void DoorWaitInput(Door& door) {
  DoorFlush(door);  // the caller sees everything before the door waits on him
  ResetInactivity(door);
  bool warned = false;
  for (;;) {
    WatchdogPoll(door);
    if (InputReady(door)) return;
    WatchdogPoll(door);
    int32_t ticks = door.Os.Sys.BiosTicks();
    StatusUpdate(door, StatusMode::Waiting);
    int32_t reference = CallOf(door).Watch.InactivityReference;
    int32_t idle = IdleSeconds(ticks, reference);
    int limit = CallOf(door).Call.InactivityLimit;
    int32_t most = LongestSleepTicks;
    if (!CallOf(door).Call.Closing) {
      if (idle > limit - 30 && !warned) {
        SendBell(door);
        DoorSendLine(door, door.Settings.Text(TextId::WakeUpText));
        warned = true;
      }
      if (idle > limit) InactivityExit(door);
      if (!warned) most = TicksToIdleAbove(door, reference, limit - 30, most);
      most = TicksToIdleAbove(door, reference, limit, most);
    }
    // Sleeps until a byte, a key, a signal or the next thing that falls
    // due: an idle caller costs next to no CPU, and each watchdog still
    // acts in the tick it would have on a door that looked every tick.
    WaitForEvent(door, most);
  }
}

void ResetInactivity(Door& door) { CallOf(door).Watch.InactivityReference = TickSeconds(door); }

void SetInactivityLimit(Door& door, int minutes) { CallOf(door).Call.InactivityLimit = minutes * 60; }

}  // namespace doorkit
