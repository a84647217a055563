#pragma once
// The caller's copy of what the door sends: code page 437 as the door
// writes it, or its UTF-8 form for a caller whose terminal speaks UTF-8.
// The local screen always takes the CP437 text.
#include <string_view>

#include "doorkit/output/door_output.h"
#include "doorkit/output/output_parts_internal.h"

namespace doorkit {

// Whether the caller's terminal takes (and types) UTF-8. AVATAR callers
// never do: their codes carry binary counts, whatever --encoding said.
inline bool CallerSpeaksUtf8(const DoorOutput& door) {
  return OutputOf(door).Emulation.Encoding == CallerEncoding::Utf8 && OutputOf(door).Emulation.Level < 2;
}

// `text` as the caller's terminal is to get it. A converted text lives in
// the door's buffer until the next call.
std::string_view ForCaller(DoorOutput& door, std::string_view text);

}  // namespace doorkit
