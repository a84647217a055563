#pragma once
// The AVATAR side of the interpreter, entered from its Ground state (^V,
// ^Y) and fed the bytes of a code in its AvatarCommand and AvatarArgs
// states.
#include <cstdint>

#include "doorkit/output/interpreter.h"

namespace doorkit {

inline constexpr uint8_t AvatarLead = 22;    // ^V
inline constexpr uint8_t AvatarRepeat = 25;  // ^Y

// ^V arrived: the next byte is a command.
void AvatarBegin(Interpreter& term);
// ^Y arrived: character and count follow.
void AvatarBeginRepeatChar(Interpreter& term);
// The byte after ^V. False when b is no command: the code has ended (the
// state is Ground again) and b is to be shown.
bool AvatarCommandByte(LocalScreen& s, Interpreter& term, uint8_t b);
// One argument byte; the code runs once it has them all.
void AvatarArgumentByte(LocalScreen& s, Interpreter& term, uint8_t b);

}  // namespace doorkit
