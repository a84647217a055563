#pragma once
// The caller's bytes as the kit's key input takes them: code page 437 as
// they come, or a UTF-8 caller's characters turned into CP437 (one without
// a CP437 form dropped); bytes held back while the door asked the caller's
// terminal about its encoding come first. The terminal's answers (cursor
// reports, device attributes) are taken out first (platform::AnswerFilter):
// they are never keys, and a wait that sees only them goes on waiting.
#include <string_view>

#include "doorkit/door.h"

namespace doorkit {

bool CallerByteWaiting(Door& door);
// The next byte, or -1 when none waits.
int ReadCallerByte(Door& door);
// The next byte without taking it, or -1 when none waits.
int PeekCallerByte(Door& door);
// Whether a byte waits, after blocking up to `ms` for one when none did.
bool AwaitCallerByte(Door& door, int ms);
// Drops every waiting byte, and a UTF-8 character under way.
void PurgeCallerInput(Door& door);
// Puts bytes that arrived before their time in front of the queue, read
// as the caller's encoding has it.
void HoldCallerBytes(Door& door, std::string_view raw);

}  // namespace doorkit
