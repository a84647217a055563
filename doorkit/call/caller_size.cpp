/*
 * Settles the caller's screen size at the start of a call and then follows the changes the stream
 * reports. Both paths store the size in the door's settings, where DoorCallerSize reads it back.
 * SettleCallerSize has to run first: it records the stream's report and sets ScreenSettled,
 * without which WatchCallerSize returns at once.
 */
#include "doorkit/call/caller_size.h"

#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/caller_size_internal.h"
#include "doorkit/call/repaint.h"
#include "doorkit/call/repaint_internal.h"
#include "platform/serial.h"

namespace doorkit {
namespace {

using platform::ScreenSize;

constexpr int Smallest = 10, Largest = 998;

bool PlausibleSide(int n) { return n >= Smallest && n <= Largest; }

void Take(Door& door, ScreenSize size) {
  door.Settings.Number(NumberId::CallerColumns) = static_cast<int16_t>(size.Columns);
  door.Settings.Number(NumberId::CallerRows) = static_cast<int16_t>(size.Rows);
}

ScreenSize StreamSize(Door& door) {
  ScreenSize s = door.Os.Serial.CallerScreen();
  return PlausibleScreen(s) ? s : ScreenSize{};
}

}  // namespace

ScreenSize DoorCallerSize(const Door& door) {
  return {door.Settings.Number(NumberId::CallerColumns), door.Settings.Number(NumberId::CallerRows)};
}

bool PlausibleScreen(ScreenSize size) { return PlausibleSide(size.Columns) && PlausibleSide(size.Rows); }

bool BoardGivesSize(const Door& door) {
  return PlausibleSide(door.Settings.Number(NumberId::CallerColumns)) ||
         PlausibleSide(door.Settings.Number(NumberId::CallerRows));
}

ScreenSize KnownCallerSize(Door& door) {
  if (CallOf(door).Call.ForcedScreen.Known()) return CallOf(door).Call.ForcedScreen;
  if (ScreenSize s = StreamSize(door); s.Known()) return s;
  if (!BoardGivesSize(door)) return {};
  ScreenSize board = DoorCallerSize(door);
  // One plausible side is enough to get here: a board that gives 132 x 0 yields 132 x 24.
  return {PlausibleSide(board.Columns) ? board.Columns : UsualScreen.Columns,
          PlausibleSide(board.Rows) ? board.Rows : UsualScreen.Rows};
}

void SettleCallerSize(Door& door, ScreenSize cornerReport) {
  ScreenSize size = KnownCallerSize(door);
  if (!size.Known()) size = PlausibleScreen(cornerReport) ? cornerReport : UsualScreen;
  Take(door, size);
  // The raw report is kept even when another source won, so that the watch acts only on a change
  // from it.
  CallOf(door).Call.StreamScreen = door.Os.Serial.CallerScreen();
  CallOf(door).Call.ScreenSettled = true;
}

void WatchCallerSize(Door& door) {
  CallState& call = CallOf(door).Call;
  if (!call.ScreenSettled || call.ForcedScreen.Known()) return;
  ScreenSize now = door.Os.Serial.CallerScreen();
  if (now == call.StreamScreen) return;
  // Stored before the checks below, so an implausible report is dismissed once and not weighed
  // again on every poll.
  call.StreamScreen = now;
  if (!PlausibleScreen(now) || now == DoorCallerSize(door)) return;
  Take(door, now);
  // A chat or a shell has the screen: its end draws the door's again.
  bool away = CallOf(door).Watch.InShell != 0 || door.Settings.Number(NumberId::ChatActive) != 0;
  if (call.ScreenRepainting || away) return;
  call.ScreenRepainting = true;
  // The destructor lowers the flag on every way out, so an exception from the repaint cannot block
  // later ones.
  struct Done {
    CallState& call;
    ~Done() { call.ScreenRepainting = false; }
  } done{call};
  DoorRepaint(door);
}

}  // namespace doorkit
