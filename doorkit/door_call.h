#pragma once
// The settings a door hands to DoorOpen: 37 texts and 22 numbers, each
// known by its position. The order binds the door and the kit.
#include <array>
#include <cstdint>
#include <string>

namespace doorkit {

// The text settings by their positions.
enum class TextId : int {
  ChatStartText = 1,
  ChatHintText,
  ChatGreetingText,
  SysopTurnText,
  CallerTurnText,
  ChatEndText,
  WakeUpText,
  InactivityText,
  ErrorPrefixText,
  FileIntroText,
  FileIntroAltText,
  PauseKeyText,
  StopKeyText,
  HangingUpText,
  NoCarrierText,
  MissingFileText,
  ReturningText,
  ExceededMarkText,
  TimeLimitText,
  MorePromptText,
  MoreYesText,
  MoreNoText,
  MoreEraseText,
  StatusRow24Text,
  PausedText,
  ShellCallerText,
  ShellLocalText,
  ShellEndText,
  TimeWarningText,
  StatusLeftText,
  SpareText,
  ConnectionText,
  PortText,
  GraphicsText,
  MinutesText,
  StatusLocalText,
  MinutesSuffixText,  // 37
};

// The number settings by their positions.
enum class NumberId : int {
  HangUpTicks = 1,
  PauseSeconds,
  InactivitySeconds,
  NoCarrierPauseTicks,
  MissingFilePauseTicks,
  ScreenRows,
  WatchCarrier,
  StatusColour,
  ClockRunning,
  SpareNumber,
  ShellCursorRow,
  SysopExitKeys,
  WarningSeconds,
  SysopTimeKeys,
  SysopInterrupted,
  ChatActive,
  StatusLineOn,
  StatusPortColumn,
  AvatarCodes,
  MultitaskerAware,  // 20
  // The caller's screen: what the board says (0: it does not) when handed
  // to DoorOpen; in the kit's copy, the size the call found (DoorCallerSize).
  CallerRows,
  CallerColumns,  // 22
};

// How many text and number settings there are.
inline constexpr int DoorTextCount = 37;
inline constexpr int DoorNumberCount = 22;

// The settings themselves, read by TextId and NumberId.
struct DoorCall {
  std::array<std::string, DoorTextCount> Texts;  // position i at Texts[i - 1]
  std::array<int16_t, DoorNumberCount> Numbers{};

  std::string& Text(TextId id) { return Texts[static_cast<int>(id) - 1]; }
  const std::string& Text(TextId id) const { return Texts[static_cast<int>(id) - 1]; }
  int16_t& Number(NumberId id) { return Numbers[static_cast<int>(id) - 1]; }
  int16_t Number(NumberId id) const { return Numbers[static_cast<int>(id) - 1]; }
};

}  // namespace doorkit
