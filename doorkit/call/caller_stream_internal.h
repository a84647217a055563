#pragma once
// The caller's stream inside the kit, beside caller_stream.h: the opening
// of the stream that the door's start (DoorStartStream) runs. Not installed.
#include <string>

#include "doorkit/call/caller_stream.h"
#include "doorkit/door.h"

namespace doorkit {

// The serial device DoorSelectStream opens by its path (--device, or the
// drop file's COM port `port`), or the empty text when it opens none.
std::string SerialLinePath(const DoorSwitches& switches, const DropFileStream& drop, int port);

// Opens the caller's stream for a call on `port` (0: none) and attaches it
// to the serial kit. Returns the empty text, or the start-up error message
// that names the stream that could not be opened.
std::string DoorSelectStream(Door& door, const DoorSwitches& switches, const DropFileStream& drop,
                             int port);

}  // namespace doorkit
