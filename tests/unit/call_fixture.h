#pragma once
// A door over the fakes with settings like the wall door's, opened on the
// fake caller stream, for the tests of the kit's call control.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "doorkit/zediraz2.h"
#include "fakes/fake_platform.h"

namespace calltest {

using doorkit::NumberId;
using doorkit::TextId;

inline doorkit::DoorCall WallLikeCall() {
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
  call.Number(NumberId::NoCarrierPauseTicks) = 36;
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

class CallTest : public ::testing::Test {
 protected:
  // Opens the call and forgets what the opening sent.
  void Open() {
    doorkit::DoorOpen(door, call, portMode, flowControl, irqLine);
    if (fake.caller) fake.caller->sent.clear();
  }
  void OpenAt(int level) {
    call.Text(TextId::GraphicsText) = std::to_string(level);
    Open();
  }
  // A call with no caller stream at all: the sysop's local test.
  void OpenLocal() {
    fake.serial.Attach(nullptr);
    fake.caller = nullptr;
    call.Text(TextId::PortText) = "0";
    Open();
  }
  std::string TakeSent() {
    std::string sent = fake.caller->sent;
    fake.caller->sent.clear();
    return sent;
  }
  // Runs `step` and returns the exit status when it ended the program.
  std::optional<int> EndStatus(const std::function<void()>& step) {
    try {
      step();
    } catch (const fakes::ProgramEnded& end) {
      return end.Status;
    }
    return std::nullopt;
  }
  // The first elapsed tick at which `seen` holds, sampled on every tick
  // from now on; the state sampled at tick t is what the door did up to t - 1.
  void Probe(std::function<bool()> seen) {
    seen_ = std::move(seen);
    probe_ = [this] {
      if (!firstSeen && seen_()) {
        firstSeen = fake.system.Elapsed() - 1;
        return;
      }
      fake.system.After(1, probe_);
    };
    fake.system.After(1, probe_);
  }
  std::string Row25() const { return fake.Row(25); }

  fakes::FakePlatform fake;
  doorkit::Door door{fake.Os()};
  doorkit::DoorCall call = WallLikeCall();
  int16_t portMode = 1, flowControl = 0, irqLine = 0;
  std::optional<int64_t> firstSeen;

 private:
  std::function<bool()> seen_;
  std::function<void()> probe_;
};

}  // namespace calltest
