#pragma once
// Everything the kit reaches outside itself, handed to it as one record.
#include "platform/console.h"
#include "platform/serial.h"
#include "platform/system.h"
#include "platform/video.h"

namespace platform {

struct Platform {
  VideoMemory& Video;
  System& Sys;
  Console& Local;
  SerialKit& Serial;
};

}  // namespace platform
