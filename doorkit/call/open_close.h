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

void DoorOpen(Door& door, const DoorCall& call, int16_t& portMode, int16_t& flowControl,
              int16_t& irqLine);
void DoorRunProgram(Door& door, const std::string& command);
int DetectRip(Door& door);
std::string ReadAnswer(Door& door, int count);
void SetDoorNumber(Door& door, int index, int16_t value);
void SetDoorText(Door& door, int index, std::string_view text);
void SetWatchCarrier(Door& door, int value);
void SetSysopExitKeys(Door& door, int value);
void SetSysopTimeKeys(Door& door, int value);
int GetEmulationLevel(const Door& door);

}  // namespace doorkit
