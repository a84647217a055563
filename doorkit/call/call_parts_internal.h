#pragma once
// Inside the kit, not installed: the call's own part of the Door record.
// What DoorOpen derives from the settings, what the watchdogs keep between
// polls, the call clock, the door's timers and the caller's bytes on their
// way to keys; the call's part of the kit alone reads and writes them,
// through CallOf(door).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "doorkit/door.h"
#include "platform/cp437_utf8.h"
#include "platform/stream.h"
#include "platform/terminal_answers.h"

namespace doorkit {

// What DoorOpen derives from the settings.
struct CallState {
  int ScreenRows = 24;
  int PortNumber = 0;
  int LocalCall = 1;
  int KitPortMode = -1;  // -1 no port, 0 the port driven directly
  int SavedPort = 0, SavedFlowControl = 0, SavedIrq = 0;  // for the reopen after a shell
  int InactivityLimit = 0;  // seconds
  std::string BellText = "\x07";
  int DisplayKeysEnabled = 1;
  bool Closing = false;
  DoorEnd EndReason = DoorEnd::Quit;  // set by whatever began the ending
  bool TimersRunning = false;  // a timer's job is running: no nested run
  platform::ScreenSize ForcedScreen;  // --size; 0 x 0: found at the start of the call
  platform::ScreenSize StreamScreen;  // the stream's report last taken, to tell a change
  bool ScreenSettled = false;  // the size is known: a change from now on repaints
  bool ScreenRepainting = false;  // the door's repaint for a new size is running
};

// What the watchdogs keep between two polls.
struct WatchState {
  int32_t InactivityReference = 0;
  int InShell = 0;
  int TimeWarned = 0;
  bool CarrierGone = false;  // the loss was seen; bytes received before it are still read
  uint64_t TakenAtLoss = 0;  // CallerInput::Taken when it was
};

// The call clock's count of the caller's time.
struct CallClock {
  int32_t StartTicks = 0;
  int64_t BudgetTicks = 0;  // 64 bits: minutes x 1092 overflows 32 for a huge grant
  int32_t MidnightTicks = 0;
  int SavedMinutes = 0;
  int32_t LastTicks = 0;  // the tick count at the last reading, to tell a midnight
};

// The caller's bytes on their way to becoming keys: those the encoding
// question held back, and a UTF-8 caller's characters as CP437, the
// terminal's answers taken out.
struct CallerInput {
  std::string Pending;  // CP437, read from Head on
  size_t Head = 0;
  platform::Utf8Decoder Decoder;
  platform::AnswerFilter Answers;
  std::string Released;  // what the filter let through, before decoding
  uint64_t Taken = 0;  // bytes the door has read, for the watchdogs
};

// A job the door runs every `IntervalTicks` from the kit's waits and sends.
struct DoorTimer {
  int32_t IntervalTicks = 0;
  int32_t DueTicks = 0;  // on the call clock's running count
  std::function<void()> Job;
};

// The call's part of the Door record.
struct CallParts {
  CallState Call;
  WatchState Watch;
  CallClock Clock;
  std::vector<DoorTimer> Timers;
  CallerInput Input;
  // The sysop's chat and shell, which the watchdogs open on the sysop's
  // keys and which poll the watchdogs in turn. DoorOpen sets them.
  void (*SysopChat)(Door& door) = nullptr;
  void (*SysopShell)(Door& door) = nullptr;
  // The waiting input field's own repaint, run after the door's (FieldRepaint).
  std::function<void()> RepaintField;
};

inline CallParts& CallOf(Door& door) { return *door.parts_; }
inline const CallParts& CallOf(const Door& door) { return *door.parts_; }

}  // namespace doorkit
