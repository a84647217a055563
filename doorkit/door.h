#pragma once
// The kit's whole state for one call: a plain record that the program
// creates once and a test creates afresh. Every kit operation takes it.
// Output's part (DoorOutput) is all that output sees; the rest is the call's.
#include <functional>
#include <vector>

#include "doorkit/call/call_state.h"
#include "doorkit/door_call.h"
#include "doorkit/output/door_output.h"

namespace doorkit {

// The kit's state for one call; every kit call takes it.
struct Door : DoorOutput {
  explicit Door(platform::Platform os) : DoorOutput(os) {}

  DoorCall Settings;  // the kit's copy, taken by DoorOpen
  CallState Call;
  WatchState Watch;
  CallClock Clock;
  std::vector<DoorTimer> Timers;
  CallerInput Input;
  // Draws the door's current screen again, after a chat or a shell; then
  // the input field that waits, if any, draws itself (DoorRepaint).
  std::function<void()> Repaint;
  std::function<void()> RepaintField;
  // Called by DoorClose with the reason, just before the program ends.
  std::function<void(DoorEnd)> OnClose;
  // The sysop's chat and shell, which the watchdogs open on the sysop's
  // keys and which poll the watchdogs in turn. DoorOpen sets them.
  void (*SysopChat)(Door& door) = nullptr;
  void (*SysopShell)(Door& door) = nullptr;
};

}  // namespace doorkit
