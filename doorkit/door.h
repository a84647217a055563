#pragma once
// The kit's whole state for one call: a record that the program creates
// once and a test creates afresh. Every kit operation takes it. A door
// reaches the settings the call runs with and its own hooks; the call's
// state is the kit's own (CallParts, not installed), as output's part
// (DoorOutput) keeps the local screen.
#include <functional>
#include <memory>

#include "doorkit/door_call.h"
#include "doorkit/output/door_output.h"

namespace doorkit {

// How a call ended, for a door that records its calls: the door's own end
// (or a caller turned away), the board's SIGHUP, the carrier or connection
// lost, the time limit, inactivity, the sysop's keys, another stop signal,
// or an error.
enum class DoorEnd { Quit, Hangup, Carrier, Time, Inactivity, Sysop, Signal, Error };

struct CallParts;

// The kit's state for one call; every kit call takes it.
struct Door : DoorOutput {
  explicit Door(platform::Platform os);
  ~Door();

  DoorCall Settings;  // the kit's copy, taken by DoorOpen
  // Draws the door's current screen again, after a chat, a shell or a new
  // screen size; then the input field that waits, if any, draws itself.
  std::function<void()> Repaint;
  // Called by DoorClose with the reason, just before the program ends.
  std::function<void(DoorEnd)> OnClose;

 private:
  friend inline CallParts& CallOf(Door& door);
  friend inline const CallParts& CallOf(const Door& door);
  std::unique_ptr<CallParts> parts_;
};

}  // namespace doorkit
