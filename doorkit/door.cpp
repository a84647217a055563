/*
 * Builds and destroys Door where CallParts is complete, as its unique_ptr needs.
 */
#include "doorkit/door.h"

#include "doorkit/call/call_parts_internal.h"

namespace doorkit {

Door::Door(platform::Platform os) : DoorOutput(os), parts_(std::make_unique<CallParts>()) {}

Door::~Door() = default;

}  // namespace doorkit
