#pragma once
// The door's own state for one run: a plain record that main creates once
// and a test creates afresh over a fake platform.
#include <vector>

#include "app/call_setup.h"
#include "app/door_settings.h"
#include "doorkit/call/door_call.h"
#include "doorkit/output/local_text.h"
#include "platform/platform.h"

namespace scrawlx {

struct App {
  explicit App(platform::Platform os) : Os(os) {}

  platform::Platform Os;
  doorkit::LocalText Out;  // the direct local output's colour
  CallSetup Setup;
  doorkit::DoorCall Call;
  PortSettings Port;  // passed to DoorOpen, which may rewrite PortMode
};

// Descriptors that may carry the caller's stream, as far as start-up knows.
std::vector<int> CallerDescriptors(const CallSetup& setup);

}  // namespace scrawlx
