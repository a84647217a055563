#pragma once
// A call opened over the fakes with the display texts of the wall door,
// for the tests of the kit's prompts, menus and displays.
#include <string>

#include "call_fixture.h"

namespace promptstest {

using doorkit::NumberId;
using doorkit::TextId;

class PromptTest : public calltest::CallTest {
 protected:
  void SetUp() override {
    call.Text(TextId::FileIntroText) = "\f";
    call.Text(TextId::FileIntroAltText) = "\f";
    call.Text(TextId::PauseKeyText) = "P";
    call.Text(TextId::StopKeyText) = "S";
    call.Text(TextId::MorePromptText) = "More Y/N? ";
    call.Text(TextId::MoreYesText) = "Y";
    call.Text(TextId::MoreNoText) = "N";
    call.Text(TextId::MoreEraseText) = std::string(12, '\b');
    call.Text(TextId::MissingFileText) = "\r\n\r\nData file not found.\r\n";
    call.Number(NumberId::PauseSeconds) = 15;
    call.Number(NumberId::MissingFilePauseTicks) = 72;
    Open();
  }
  // Every key still waiting, read off.
  std::string Pending() {
    std::string keys;
    for (std::string k = doorkit::DoorPollKey(door); !k.empty(); k = doorkit::DoorPollKey(door)) keys += k;
    return keys;
  }
  // Bytes the caller types, one more at each tick from now on.
  void TypeSlowly(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
      fake.system.After(static_cast<int64_t>(i) + 1, [this, c = bytes[i]] { fake.caller->Type(std::string(1, c)); });
  }
};

}  // namespace promptstest
