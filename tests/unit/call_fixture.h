#pragma once
// A door over the fakes with settings like the wall door's, opened on the
// fake caller stream, for the tests of the kit's call control.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "doorkit/classic.h"
#include "doorkit/output/output_parts_internal.h"
#include "doorkit/zediraz2.h"
#include "doors/test_call.h"
#include "fakes/fake_platform.h"

namespace calltest {

using doorkit::NumberId;
using doorkit::TextId;

// How often `part` stands in `text`, overlaps counted.
inline size_t Count(std::string_view text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class CallTest : public ::testing::Test {
 protected:
  // The encoding question has tests of its own; elsewhere the caller is a
  // CP437 terminal, as --encoding=cp437 makes it.
  CallTest() { OutputOf(door).Emulation.Encoding = doorkit::CallerEncoding::Cp437; }
  // Opens the call and forgets what the opening sent.
  void Open() {
    doorkit::DoorOpen(door, call, portMode, flowControl, irqLine);
    if (fake.caller) fake.Sent().clear();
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
    std::string sent = fake.Sent();
    fake.Sent().clear();
    return sent;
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
  doorkit::DoorCall call = testdoor::TestDoorCall();
  int16_t portMode = 1, flowControl = 0, irqLine = 0;
  std::optional<int64_t> firstSeen;

 private:
  std::function<bool()> seen_;
  std::function<void()> probe_;
};

}  // namespace calltest
