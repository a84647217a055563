#pragma once
// The caller's copy of what the door sends: code page 437 as the door
// writes it, or its UTF-8 form for a caller whose terminal speaks UTF-8.
// The local screen always takes the CP437 text.
#include <string_view>

#include "doorkit/door.h"

namespace doorkit {

// `text` as the caller's terminal is to get it. AVATAR output stays CP437:
// its codes carry binary counts. A converted text lives in the door's
// buffer until the next call.
std::string_view ForCaller(Door& door, std::string_view text);

}  // namespace doorkit
