#pragma once
// Output's part of a call's record (the Door): the platform, the local
// screen and its interpreter, what output reads of the caller's
// terminal, and the hooks a send calls. The call's own state is added to it
// above, in doorkit/door.h.
#include <string>

#include "doorkit/output/caller_emulation.h"
#include "doorkit/output/screen_state.h"
#include "doorkit/output/send_hooks.h"
#include "platform/platform.h"

namespace doorkit {

struct DoorOutput {
  explicit DoorOutput(platform::Platform os) : Os(os) { Screen.Video = &Os.Video; }
  DoorOutput(const DoorOutput&) = delete;
  DoorOutput& operator=(const DoorOutput&) = delete;

  platform::Platform Os;
  LocalScreen Screen;
  Interpreter Terminal;
  CallerEmulation Emulation;  // set by the call: DoorOpen, the encoding question
  SendHooks Hooks;
  std::string CallerText;  // a send as a UTF-8 caller gets it; its room is reused
};

}  // namespace doorkit
