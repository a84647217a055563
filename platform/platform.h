#pragma once
// Everything the kit reaches outside itself, handed to it as one record.
// The interfaces are the kit's own business: a door holds the record and
// passes it on, and only the kit's sources include their headers
// (platform/video.h, system.h, console.h, serial.h).

namespace platform {

struct VideoMemory;
class System;
class Console;
class SerialKit;

struct Platform {
  VideoMemory& Video;
  System& Sys;
  Console& Local;
  SerialKit& Serial;
};

}  // namespace platform
