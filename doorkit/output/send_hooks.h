#pragma once
// How output tells the call of a send. Output sits below the call's part of
// the kit and cannot call it, so DoorOpen sets these hooks; a door never
// opened sends without them.
//
// What a send may set off, through AfterSend, before DoorSend returns:
// - the status line's tick (after text) or its redraw (after a clear screen);
// - the door's timers that are due, whatever jobs the door gave them (the
//   wall door's status bar among them), which may send in turn;
// - the end of the call: a tick past the time limit tells the caller and
//   closes the door, and DoorClose ends the program.
#include <functional>

namespace doorkit {

// What was just sent.
enum class SendKind { Text, ClearScreen };

struct SendHooks {
  std::function<void(SendKind)> AfterSend;
};

}  // namespace doorkit
