#pragma once
// The records of the local screen and of the interpreter that writes on
// it, as the Door record holds them; their operations are the kit's own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/video.h"

namespace doorkit {

// The sysop's copy of the caller's screen: window, cursor and attribute.
struct LocalScreen {
  platform::VideoMemory* Video = nullptr;  // where the cells live
  bool MonoAdapter = false;
  int WindowLeft = 1, WindowTop = 1, WindowRight = 80, WindowBottom = 25;
  int CursorCol = 1, CursorRow = 1;
  int SavedCol = 1, SavedRow = 1;
  int Attribute = 7;
  int CellOffset = 0;
  bool InsertMode = false;
  int ScreenRows = 24;  // rows the door uses, as DoorOpen capped them
  // Units of work done on this screen since it was made: one a byte
  // interpreted, one a cell written, cleared, moved or scrolled. The
  // interpreter's budget is counted against it.
  int64_t Work = 0;
};

// Where the interpreter stands between two bytes.
enum class InterpreterState : uint8_t {
  Ground,         // plain text and control characters
  Escape,         // after an ESC
  Csi,            // an ANSI sequence's parameters, after ESC [
  MusicStart,     // after ESC [ ... M: an F starts music text
  Music,          // music text, hidden up to a ^N or an ESC
  AvatarCommand,  // after ^V: the command byte
  AvatarArgs,     // a code's argument bytes, any byte each
};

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

// What each attribute code up to 48 does (a higher code does what 48 does):
// bits 0-7 the attribute bits it keeps, 8-15 those it sets, 16-23 those
// it takes from the attribute with foreground and background swapped.
inline constexpr size_t CodeEffectCount = 49;

// The parameters of the ANSI sequence being read.
struct EscapeParams {
  std::array<int16_t, 11> Params{};
  int ParamCount = 0;
  int ParamValue = 0;
  bool ParamDigits = false;
};

// The local interpreter's state between two bytes.
struct Interpreter {
  InterpreterState State = InterpreterState::Ground;
  EscapeParams Ansi;  // of a sequence cut between texts
  int AvatarArgsWanted = 0;  // argument bytes the code in AvatarCommand takes
  uint8_t AvatarCommand = 0;
  std::string AvatarArgs;
  std::string AvatarPattern;
  bool AvatarEnabled = true;
  std::array<uint8_t, 8> AnsiToPc{0, 4, 2, 6, 1, 5, 3, 7};
  // The attribute codes' effects, made for this colour map and adapter.
  std::array<uint32_t, CodeEffectCount> CodeEffectList{};
  std::array<uint8_t, 8> CodeEffectsMap{};
  bool CodeEffectsMono = false;
  bool CodeEffectsMade = false;
  // How deep walks are nested, and the screen's Work at which they end.
  int WalkDepth = 0;
  int64_t WorkLimit = 0;
};

}  // namespace doorkit
