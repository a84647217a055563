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

// The interpreter's work is bounded by its input. Work outside walks is
// never cut: its dearest byte is a form feed or a line feed that scrolls,
// 2,001 units, and its dearest code a repeated character that scrolls a full
// window four times, 8,258 units for its three bytes, so it costs at most
// StepWorkPerByte units a byte. Walks spend a budget of their own: every
// byte of text adds WalkPerByte units to it, and what is not spent is kept
// up to WalkKept, with which a screen starts. Walks end when the budget is
// spent, past it by less than one step (DearestStep); nothing else is ever
// cut. So n bytes of text on a new screen do at most
// (StepWorkPerByte + WalkPerByte) * n + WalkKept + DearestStep units.
// A walked unit takes a few nanoseconds, so the rate keeps the slowest
// input above a megabyte a second; the carry keeps art whole, whose repeats can draw several hundred units a byte: a screen
// painted eight times over by one pattern of 51 bytes spends about 18,000,
// and the carry holds that shown ten times in a row.
inline constexpr int64_t StepWorkPerByte = 2753;
inline constexpr int64_t DearestStep = 8258;
inline constexpr int64_t WalkPerByte = 64;
inline constexpr int64_t WalkKept = int64_t{1} << 18;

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
  // How deep walks are nested; the units walks may still spend (below 0
  // after a walk that overspent); while they run, the screen's Work at
  // which they end.
  int WalkDepth = 0;
  int64_t WalkBudget = WalkKept;
  int64_t WorkLimit = 0;
};

}  // namespace doorkit
