#pragma once
// The kit's test door: its settings, shared by the unit tests of the call
// control, and its echo loop; end-to-end tests run it, the call benchmark
// runs the same inside its own process.
#include <string>

#include "doorkit/door.h"
#include "doorkit/door_call.h"
#include "doorkit/call/key_input.h"
#include "doorkit/output/output_path.h"

namespace testdoor {

using doorkit::NumberId;
using doorkit::TextId;

inline doorkit::DoorCall TestDoorCall() {
  doorkit::DoorCall call;
  call.Text(TextId::WakeUpText) = "WAKE UP";
  call.Text(TextId::InactivityText) = "TOO QUIET";
  call.Text(TextId::HangingUpText) = " Hanging Up...";
  call.Text(TextId::NoCarrierText) = "No Carrier, Communication Lost.";
  call.Text(TextId::ReturningText) = "  Returning to BBS...";
  call.Text(TextId::ExceededMarkText) = "EXCEEDED";
  call.Text(TextId::TimeLimitText) = "OUT OF TIME";
  call.Text(TextId::TimeWarningText) = "TWO MINUTES";
  call.Text(TextId::PausedText) = "  [PAUSED]";
  call.Text(TextId::StatusLeftText) = "LEFT";
  call.Text(TextId::StatusLocalText) = "LOCAL CALL";
  call.Text(TextId::ConnectionText) = "38400 BAUD";
  call.Text(TextId::StatusRow24Text) = "ROW 24";
  call.Text(TextId::MinutesSuffixText) = "m";
  call.Text(TextId::ErrorPrefixText) = "Error: ";
  call.Text(TextId::MissingFileText) = "NO FILE";
  call.Text(TextId::PortText) = "1";
  call.Text(TextId::GraphicsText) = "1";
  call.Text(TextId::MinutesText) = "300";
  call.Number(NumberId::HangUpTicks) = 55;
  call.Number(NumberId::InactivitySeconds) = 360;
  // The board gives the screen, so no test waits on the corner question.
  call.Number(NumberId::CallerColumns) = 80;
  call.Number(NumberId::CallerRows) = 24;
  call.Number(NumberId::NoCarrierPauseTicks) = 18;
  call.Number(NumberId::ScreenRows) = 24;
  call.Number(NumberId::WatchCarrier) = 1;
  call.Number(NumberId::StatusColour) = 0x1F;
  call.Number(NumberId::ClockRunning) = 1;
  call.Number(NumberId::SysopExitKeys) = 1;
  call.Number(NumberId::WarningSeconds) = 120;
  call.Number(NumberId::SysopTimeKeys) = 1;
  call.Number(NumberId::StatusLineOn) = 0;
  call.Number(NumberId::StatusPortColumn) = 40;
  call.Number(NumberId::AvatarCodes) = 1;
  return call;
}

// Echoes the caller's keys until Enter.
inline void EchoUntilEnter(doorkit::Door& door) {
  for (;;) {
    std::string key = doorkit::DoorGetKey(door);
    if (key == "\r") return;
    doorkit::DoorSend(door, key);
  }
}

}  // namespace testdoor
