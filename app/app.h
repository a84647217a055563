#pragma once
// The door's own state for one run: a plain record that main creates once
// and a test creates afresh over a door on a fake platform.
#include <cstdint>
#include <string>
#include <vector>

#include "app/call_setup.h"
#include "app/door_settings.h"
#include "doorkit/door.h"
#include "doorkit/door_call.h"
#include "doorkit/output/local_text.h"

namespace scrawlx {

// The call log's share of the run: where it goes and what the call did.
struct CallLog {
  std::string Path;        // --log=PATH; empty: no log
  int32_t StartTicks = 0;  // the tick count when the run began
  int Posts = 0;           // lines stored on the wall
  std::string StoreFault;  // why the last post was not stored, when one was not
  std::string Size;        // the caller's screen, COLSxROWS, when it was too small for the wall
  std::string EchoFault;   // why the shared wall could not be reached, the first time it could not
  bool Written = false;    // the call's line is out
};

// The shared wall's share of the call (--echo).
struct EchoCall {
  bool MayPost = false;  // the area checked out: posts may be appended to it
  bool Told = false;     // the caller was told it cannot be reached
};

struct App {
  explicit App(doorkit::Door& door) : Door(door) {}

  doorkit::Door& Door;  // the call's record: the clock and the console are read through it from the start
  doorkit::LocalText Out;  // the direct local output's colour
  CallSetup Setup;
  doorkit::DoorCall Settings;  // what DoorOpen gets, as door.Settings holds it
  PortSettings Port;  // passed to DoorOpen, which may rewrite PortMode
  CallLog Log;
  EchoCall Echo;
};

// Descriptors that may carry the caller's stream, as far as start-up knows.
std::vector<int> CallerDescriptors(const CallSetup& setup);

}  // namespace scrawlx
