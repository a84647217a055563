#pragma once
// The door's own state for one run: a plain record that main creates once
// and a test creates afresh over a fake platform.
#include <cstdint>
#include <string>
#include <vector>

#include "app/call_setup.h"
#include "app/door_settings.h"
#include "doorkit/door_call.h"
#include "doorkit/output/local_text.h"
#include "platform/platform.h"

namespace scrawlx {

// The call log's share of the run: where it goes and what the call did.
struct CallLog {
  std::string Path;        // --log=PATH; empty: no log
  int32_t StartTicks = 0;  // the tick count when the run began
  int Posts = 0;           // lines stored on the wall
  std::string StoreFault;  // why the last post was not stored, when one was not
  bool Written = false;    // the call's line is out
};

struct App {
  explicit App(platform::Platform os) : Os(os) {}

  platform::Platform Os;
  doorkit::LocalText Out;  // the direct local output's colour
  CallSetup Setup;
  doorkit::DoorCall Call;
  PortSettings Port;  // passed to DoorOpen, which may rewrite PortMode
  CallLog Log;
};

// Descriptors that may carry the caller's stream, as far as start-up knows.
std::vector<int> CallerDescriptors(const CallSetup& setup);

}  // namespace scrawlx
