#pragma once
// What output reads of the call: the caller's terminal emulation and the
// character set their terminal speaks. A record of output's own, which the
// call's part of the kit sets (DoorOpen, the encoding question) and
// DoorSetEmulation changes; output never reads the call's state itself.

namespace doorkit {

// The character set of the caller's terminal: asked at the start of the
// call (Auto), or given by --encoding.
enum class CallerEncoding { Auto, Cp437, Utf8 };

struct CallerEmulation {
  int Level = 0;  // 0 plain text, 1 ANSI, 2 AVATAR, 3 RIP
  CallerEncoding Encoding = CallerEncoding::Auto;  // the choice; DoorOpen settles Auto
};

}  // namespace doorkit
