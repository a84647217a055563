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

// Where the interpreter stands in an ANSI sequence, music text or AVATAR code.
enum class EscapeState : uint8_t { Normal, Escape, Sequence };
enum class MusicState : uint8_t { None, Started, Playing };
enum class AvatarState : uint8_t { None, Command, Arguments };

// Bounds on the repeat-pattern walk, which the codes alone leave unbounded
// (a pattern can rewrite its own front for ever, or complete another
// repeat-pattern code while it is walked).
inline constexpr size_t AvatarPatternCap = 65536;  // bytes of a rewritten pattern
inline constexpr int AvatarWalkDepthLimit = 8;     // walks nested inside walks

// The interpreter's work is bounded by its input. Every byte of text adds
// WorkPerByte units to what the screen's Work may reach; what a byte leaves
// unspent is kept for the bytes after it, up to WorkKept. Walks end when
// the screen's Work reaches the limit; nothing else is ever cut. The
// dearest byte outside a walk is a form feed, 2,001 units; the dearest
// code a repeated character that scrolls a full window four times, 8,258
// units for its three bytes. 259 bytes make the longest AVATAR code, whose
// walk may spend all that its bytes brought.
inline constexpr int64_t WorkPerByte = 3072;
// The work a byte may leave owing to the next.
inline constexpr int64_t WorkKept = 259 * WorkPerByte;

// The parameters of the ANSI sequence being read.
struct EscapeParams {
  std::array<int16_t, 11> Params{};
  int ParamCount = 0;
  int ParamValue = 0;
  bool ParamDigits = false;
};

// The local interpreter's state between two bytes.
struct Interpreter {
  EscapeState Escape = EscapeState::Normal;
  EscapeParams Ansi;  // of a sequence cut between texts
  MusicState Music = MusicState::None;
  AvatarState Avatar = AvatarState::None;
  int AvatarArgsWanted = 0;  // n of Arguments(n)
  uint8_t AvatarCommand = 0;
  std::string AvatarArgs;
  std::string AvatarPattern;
  bool AvatarEnabled = true;
  std::array<uint8_t, 8> AnsiToPc{0, 4, 2, 6, 1, 5, 3, 7};
  // How deep walks are nested, and the screen's Work at which they end.
  int WalkDepth = 0;
  int64_t WorkLimit = 0;
};

// A screen of `screenRows` rows with its interpreter at rest.
void LocalScreenInit(LocalScreen& s, Interpreter& term, int screenRows);
// Interprets every byte of text, then places the hardware cursor.
void LocalWrite(LocalScreen& s, Interpreter& term, std::string_view text);
// Back to the idle state: Normal, no music, no AVATAR collection.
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
