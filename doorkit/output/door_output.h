#pragma once
// Output's part of a call's record (the Door): the platform the door runs
// on, and what a door reads of the local screen. The local screen, its
// interpreter, what output reads of the caller's terminal and the hooks a
// send calls are the kit's own (OutputParts, not installed); the call's
// own state is added above, in doorkit/door.h.
#include <memory>

#include "platform/platform.h"

namespace doorkit {

struct OutputParts;

struct DoorOutput {
  explicit DoorOutput(platform::Platform os);
  ~DoorOutput();
  DoorOutput(const DoorOutput&) = delete;
  DoorOutput& operator=(const DoorOutput&) = delete;

  platform::Platform Os;

 private:
  friend inline OutputParts& OutputOf(DoorOutput& door);
  friend inline const OutputParts& OutputOf(const DoorOutput& door);
  std::unique_ptr<OutputParts> parts_;
};

// The local screen's cursor, as the door's output left it: the column
// (1 to 80) and the row (1 to 25) where the next character goes.
int DoorCursorColumn(const DoorOutput& door);
int DoorCursorRow(const DoorOutput& door);

}  // namespace doorkit
