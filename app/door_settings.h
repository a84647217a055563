#pragma once
// The settings this door hands to DoorOpen: the wording of every message
// the kit shows, its limits and delays, and the facts of the call.
#include <cstdint>

#include "app/call_setup.h"
#include "doorkit/door_call.h"

namespace scrawlx {

doorkit::DoorCall FillDoorCall(const CallSetup& setup);

// The three numbers DoorOpen takes by reference.
struct PortSettings {
  int16_t PortMode = 0;     // a FOSSIL driver when one answers, else the UART
  int16_t FlowControl = 2;  // RTS/CTS
  int16_t IrqLine = 0;      // the port's usual line
};

}  // namespace scrawlx
