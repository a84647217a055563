#pragma once
// Opening a call from the door's settings and closing it, the one way out.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "doorkit/door.h"

namespace doorkit {

// Texts read as numbers: blanks skipped, an optional "-", decimal digits
// ("&" and a letter: hexadecimal); no digits give 0.
int32_t TextNumber(std::string_view text);

// The AvatarCodes setting for a caller whose GraphicsText is `graphics`:
// the local screen obeys AVATAR codes only where the caller's terminal
// does (level 2 or more), so the sysop sees what the caller sees.
int16_t AvatarCodesFor(std::string_view graphics);

void DoorOpen(Door& door, const DoorCall& call, int16_t& portMode, int16_t& flowControl,
              int16_t& irqLine);
[[noreturn]] void DoorClose(Door& door);
// Begins the call's ending for `reason` unless one is already under way;
// whatever closes the call next reports that reason.
void DoorBeginEnding(Door& door, DoorEnd reason);
[[noreturn]] void DoorFatal(Door& door, std::string_view text);
void DoorRunProgram(Door& door, const std::string& command);
int DetectRip(Door& door);
std::string ReadAnswer(Door& door, int count);
void SetDoorNumber(Door& door, int index, int16_t value);
void SetDoorText(Door& door, int index, std::string_view text);
void SetWatchCarrier(Door& door, int value);
void SetSysopExitKeys(Door& door, int value);
void SetSysopTimeKeys(Door& door, int value);
int GetEmulationLevel(const Door& door);

// Runs `job` every `seconds` from the kit's waits and sends, between two
// steps of whatever the door is doing.
void DoorAddTimer(Door& door, int seconds, std::function<void()> job);
// Runs the timers that are due; the kit calls it on every status tick.
void DoorRunTimers(Door& door);

}  // namespace doorkit
