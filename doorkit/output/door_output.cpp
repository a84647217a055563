/*
 * Ties a door's screen to its platform's video and reads the cursor back.
 */
#include "doorkit/output/door_output.h"

#include "doorkit/output/output_parts_internal.h"

namespace doorkit {

DoorOutput::DoorOutput(platform::Platform os) : Os(os), parts_(std::make_unique<OutputParts>()) {
  // The member Os, not the parameter, which is gone after construction.
  parts_->Screen.Video = &Os.Video;
}

// Defined here because unique_ptr needs OutputParts complete to delete it.
DoorOutput::~DoorOutput() = default;

int DoorCursorColumn(const DoorOutput& door) { return OutputOf(door).Screen.CursorCol; }
int DoorCursorRow(const DoorOutput& door) { return OutputOf(door).Screen.CursorRow; }

}  // namespace doorkit
