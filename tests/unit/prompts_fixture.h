#pragma once
// A call opened over the fakes with the kit's usual display settings,
// for the tests of the kit's prompts, menus and displays.
#include <string>

#include "call_fixture.h"

namespace promptstest {

class PromptTest : public calltest::CallTest {
 protected:
  void SetUp() override {
    doorkit::SetDisplayDefaults(call);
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
