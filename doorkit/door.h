#pragma once
// The kit's whole state for one call: a plain record that the program
// creates once and a test creates afresh. Every kit operation takes it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "doorkit/door_call.h"
#include "doorkit/output/screen_state.h"
#include "platform/cp437_utf8.h"
#include "platform/platform.h"
#include "platform/terminal_answers.h"

namespace doorkit {

// The character set of the caller's terminal: asked at the start of the
// call (Auto), or given by --encoding.
enum class CallerEncoding { Auto, Cp437, Utf8 };

// How a call ended, for a door that records its calls: the door's own end
// (or a caller turned away), the board's SIGHUP, the carrier or connection
// lost, the time limit, inactivity, the sysop's keys, another stop signal,
// or an error.
enum class DoorEnd { Quit, Hangup, Carrier, Time, Inactivity, Sysop, Signal, Error };

// What DoorOpen derives from the settings.
struct CallState {
  int ScreenRows = 24;
  int PortNumber = 0;
  int LocalCall = 1;
  int KitPortMode = -1;  // -1 no port, 0 direct, 1 FOSSIL
  int SavedPort = 0, SavedFlowControl = 0, SavedFossil = 0, SavedIrq = 0;
  int EmulationLevel = 0;
  CallerEncoding Encoding = CallerEncoding::Auto;  // the choice; DoorOpen settles Auto
  int InactivityLimit = 0;  // seconds
  int MultitaskerKind = 0;
  int DesqviewScreen = 0;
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

// The kit's state for one call; every kit call takes it.
struct Door {
  explicit Door(platform::Platform os) : Os(os) { Screen.Video = &Os.Video; }
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  platform::Platform Os;
  DoorCall Settings;  // the kit's copy, taken by DoorOpen
  LocalScreen Screen;
  Interpreter Terminal;
  CallState Call;
  WatchState Watch;
  CallClock Clock;
  std::vector<DoorTimer> Timers;
  CallerInput Input;
  // Draws the door's current screen again, after a chat or a shell; then
  // the input field that waits, if any, draws itself (DoorRepaint).
  std::function<void()> Repaint;
  std::function<void()> RepaintField;
  std::string CallerText;  // a send as a UTF-8 caller gets it; its room is reused
  // Called by DoorClose with the reason, just before the program ends.
  std::function<void(DoorEnd)> OnClose;
  // What the call does after each send: the status line's tick (mode 0),
  // or its redraw after a clear screen (mode 1). DoorOpen sets it; a door
  // never opened sends without one.
  void (*AfterSend)(Door& door, int mode) = nullptr;
  // The sysop's chat and shell, which the watchdogs open on the sysop's
  // keys and which poll the watchdogs in turn. DoorOpen sets them.
  void (*SysopChat)(Door& door) = nullptr;
  void (*SysopShell)(Door& door) = nullptr;
};

}  // namespace doorkit
