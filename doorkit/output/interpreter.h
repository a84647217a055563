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

enum class EscapeState : uint8_t { Normal, Escape, Sequence };
enum class MusicState : uint8_t { None, Started, Playing };
enum class AvatarState : uint8_t { None, Command, Arguments };

// Bounds on the repeat-pattern walk, which the codes alone leave unbounded
// (a pattern can rewrite its own front for ever, or complete another
// repeat-pattern code while it is walked).
inline constexpr size_t AvatarPatternCap = 65536;      // bytes of a rewritten pattern
inline constexpr int64_t AvatarWalkBudget = 1 << 25;   // units for one count byte's walks
inline constexpr int AvatarWalkDepthLimit = 8;         // walks nested inside walks

struct Interpreter {
  EscapeState Escape = EscapeState::Normal;
  std::array<int16_t, 11> Params{};
  int ParamCount = 0;
  int ParamValue = 0;
  bool ParamDigits = false;
  MusicState Music = MusicState::None;
  AvatarState Avatar = AvatarState::None;
  int AvatarArgsWanted = 0;  // n of Arguments(n)
  uint8_t AvatarCommand = 0;
  std::string AvatarArgs;
  std::string AvatarPattern;
  bool AvatarEnabled = true;
  std::array<uint8_t, 8> AnsiToPc{0, 4, 2, 6, 1, 5, 3, 7};
  // The walk in progress: how deep walks are nested, and the units left of
  // the budget that the outermost walk started with.
  int WalkDepth = 0;
  int64_t WalkBudget = 0;
};

// Back to the idle state: Normal, no music, no AVATAR collection.
void InterpreterReset(Interpreter& term);
void LocalInterpret(LocalScreen& s, Interpreter& term, uint8_t b);
// Shows pattern count times through LocalInterpret, expanding the nested
// repeats (^V ^Y k sub-pattern m) it holds; the caller's pattern is not changed.
void AvatarRepeatPattern(LocalScreen& s, Interpreter& term, const std::string& pattern, int count);

}  // namespace doorkit
