#pragma once
// Inside the kit, not installed: output's own part of the Door record, the
// local screen and its interpreter, what output reads of the caller's
// terminal, and the hooks a send calls. OutputOf(door) reaches it.
#include <string>

#include "doorkit/output/caller_emulation.h"
#include "doorkit/output/door_output.h"
#include "doorkit/output/screen_state.h"
#include "doorkit/output/send_hooks.h"

namespace doorkit {

struct OutputParts {
  LocalScreen Screen;
  Interpreter Terminal;
  CallerEmulation Emulation;  // set by the call: DoorOpen, the encoding question
  SendHooks Hooks;
  std::string CallerText;  // a send as a UTF-8 caller gets it; its room is reused
};

inline OutputParts& OutputOf(DoorOutput& door) { return *door.parts_; }
inline const OutputParts& OutputOf(const DoorOutput& door) { return *door.parts_; }

}  // namespace doorkit
