#pragma once
// Opening a call from the door's settings and closing it, the one way out.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "doorkit/call/call_end.h"
#include "doorkit/call/text_number.h"
#include "doorkit/call/timers.h"
#include "doorkit/door.h"

namespace doorkit {

// The AvatarCodes setting for a caller whose GraphicsText is `graphics`:
// the local screen obeys AVATAR codes only where the caller's terminal
// does (level 2 or more), so the sysop sees what the caller sees.
int16_t AvatarCodesFor(std::string_view graphics);

// The serial port's mode (-1 none, 0 direct, 1 FOSSIL), flow control and
// interrupt line, as a door asks for them and as DoorOpen leaves them.
struct PortSettings {
  int16_t PortMode = 0;
  int16_t FlowControl = 0;
  int16_t IrqLine = 0;
};

// Copies the settings into the kit and opens the call on them; returns the
// port as it was opened.
PortSettings DoorOpen(Door& door, const DoorCall& call, PortSettings port = {});
// Runs a command with the console handed over, then repaints; the caller waits.
void DoorRunProgram(Door& door, const std::string& command);
// Asks the caller's terminal whether it speaks RIP; returns 1 when it does, else 0.
int DetectRip(Door& door);
// Returns up to `count` bytes the caller sends, each within half a second.
std::string ReadAnswer(Door& door, int count);
// Replaces the kit's copy of a number setting; an id outside 1-20 changes nothing.
void SetDoorNumber(Door& door, NumberId id, int16_t value);
// Replaces the kit's copy of a text setting; an id outside 1-37 changes nothing.
void SetDoorText(Door& door, TextId id, std::string_view text);
// Turns the carrier watchdog on (1) or off (0).
void SetWatchCarrier(Door& door, int value);
// Lets the sysop's hang-up and exit keys work (1) or not (0).
void SetSysopExitKeys(Door& door, int value);
// Lets the sysop's time keys work (1) or not (0).
void SetSysopTimeKeys(Door& door, int value);
// Returns the caller's emulation level: 0 plain text, 1 ANSI, 2 or more AVATAR.
int GetEmulationLevel(const Door& door);

}  // namespace doorkit
