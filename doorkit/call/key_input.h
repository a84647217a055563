#pragma once
// Key input from the caller and the console keyboard, merged into one
// stream of key texts: one byte for an ordinary key, byte 0 and the scan
// code for an extended local key.
#include <cstdint>
#include <string>
#include <string_view>

#include "doorkit/call/deadlines.h"
#include "doorkit/door.h"

namespace doorkit {

inline const std::string KeyUp{"\0H", 2};
inline const std::string KeyDown{"\0P", 2};
inline const std::string KeyRight{"\0M", 2};
inline const std::string KeyLeft{"\0K", 2};
inline const std::string KeyHome{"\0G", 2};
inline const std::string KeyEnd{"\0O", 2};
inline const std::string KeyDelete{"\0S", 2};

// Many callers' terminals send DEL for their Backspace key; editors take
// both, while DoorGetKey hands a door the byte as it came.
inline bool IsBackspaceKey(std::string_view key) { return key == "\b" || key == "\x7F"; }

std::string DoorPollKey(Door& door);
std::string DoorGetKey(Door& door);
std::string DoorReadKey(Door& door);
int InputWaiting(Door& door);
int InputWithin(Door& door, int ticks);
void FlushInput(Door& door);
std::string ReadRemoteChar(Door& door);
int CarrierLost(Door& door);
void SetDTR(Door& door, int flag);
void SendRaw(Door& door, std::string_view text);
void SendBoth(Door& door, std::string_view text);
void SendBell(Door& door);
void MissingFileNotice(Door& door);

// Waits until the tick count has changed |n| times, blocking between ticks.
void WaitTicks(Door& door, int n);
// The console keyboard, read without waiting.
bool LocalKeyWaiting(Door& door);
bool AltHeld(Door& door);
// 0 when none, the character code, or minus the scan code of an extended key.
int ReadLocalKey(Door& door);
// Blocks until caller input, a local key, a signal, or the next deadline
// of the call (TicksToDeadline), at most `most` ticks. What was sent to the
// caller goes out first.
void WaitForEvent(Door& door, int32_t most = LongestSleepTicks);

}  // namespace doorkit
