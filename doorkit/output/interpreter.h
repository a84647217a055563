#pragma once
// The local terminal interpreter: performs on the local screen what the
// caller's terminal does with the bytes the door sends (plain text and
// control characters, ANSI sequences, ANSI music, AVATAR codes). A byte
// state machine without look-ahead, so a sequence may arrive in pieces.
#include <array>
#include <cstdint>
#include <string>

#include "doorkit/output/local_screen.h"

namespace doorkit {

// A screen of `screenRows` rows with its interpreter at rest.
void LocalScreenInit(LocalScreen& s, Interpreter& term, int screenRows);
// Interprets every byte of text, then places the hardware cursor.
void LocalWrite(LocalScreen& s, Interpreter& term, std::string_view text);
// Back to the idle state: Ground, no sequence, music text or AVATAR code.
void InterpreterReset(Interpreter& term);
// One byte of text, as LocalWrite takes each of its bytes.
void LocalInterpret(LocalScreen& s, Interpreter& term, uint8_t b);
// Bytes that a walk hands on: they spend the budget and add nothing to it.
void InterpretWalked(LocalScreen& s, Interpreter& term, const uint8_t* p, const uint8_t* end);
// Shows pattern count times through the interpreter, expanding the nested
// repeats (^V ^Y k sub-pattern m) it holds; the caller's pattern is not
// changed. The walk spends the budget that term holds.
void AvatarRepeatPattern(LocalScreen& s, Interpreter& term, const std::string& pattern, int count);

}  // namespace doorkit
