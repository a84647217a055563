#pragma once
// The AVATAR side of the interpreter, entered from its plain-byte handling
// (^V, ^Y) and fed the bytes of a code while it is collected.
#include <cstdint>

#include "doorkit/output/interpreter.h"

namespace doorkit {

inline constexpr uint8_t AvatarLead = 22;    // ^V
inline constexpr uint8_t AvatarRepeat = 25;  // ^Y

// ^V arrived: the next byte is a command.
void AvatarBegin(Interpreter& term);
// ^Y arrived: character and count follow.
void AvatarBeginRepeatChar(Interpreter& term);
void AvatarCommandByte(LocalScreen& s, Interpreter& term, uint8_t b);
void AvatarArgumentByte(LocalScreen& s, Interpreter& term, uint8_t b);

// While a pattern is walked, a byte costs its walk the cells it writes or
// moves on top of its one unit: a form feed or a scroll can touch the whole
// window, and without this charge a short pattern could keep the walk busy
// for seconds on a budget counted in bytes.
inline void ChargeWalk(Interpreter& term, int64_t cells) {
  if (term.WalkDepth > 0) term.WalkBudget -= cells;
}
// The cost of touching the window: its rows counted as whole screen rows,
// since moving a row costs about the same however narrow it is.
inline int64_t WindowCells(const LocalScreen& s) {
  return int64_t{platform::VideoCols} * (s.WindowBottom - s.WindowTop + 1);
}

}  // namespace doorkit
