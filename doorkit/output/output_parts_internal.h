#pragma once
// Inside the kit, not installed: output's own part of the Door record, the
// local screen and its interpreter, what output reads of the caller's
// terminal, and the hooks a send calls. OutputOf(door) reaches it.
#include <string>

#include "doorkit/output/caller_encoding.h"
#include "doorkit/output/door_output.h"
#include "doorkit/output/screen_state.h"
#include "doorkit/output/send_hooks.h"

namespace doorkit {

// What output reads of the call: the caller's terminal emulation and the
// character set their terminal speaks. The call's part of the kit sets it
// (DoorOpen, the encoding question) and DoorSetEmulation changes it;
// output never reads the call's state itself.
struct CallerEmulation {
  int Level = 0;  // 0 plain text, 1 ANSI, 2 AVATAR, 3 RIP
  CallerEncoding Encoding = CallerEncoding::Auto;  // the choice; DoorOpen settles Auto
};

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
