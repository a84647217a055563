#pragma once
// What the command line, the configuration file and the drop file give.
#include <string>

#include "doorkit/call/caller_stream.h"

namespace scrawlx {

struct CallSetup {
  std::string Title;
  std::string CommandLine;  // the command tail, trimmed and upper-cased
  std::string ConfigPath;
  bool LocalMode = false;
  std::string DropFilePath;  // upper-cased
  std::string SysopName;
  std::string UserName;
  std::string ConnectionText;
  std::string PortText;
  std::string GraphicsText;
  std::string MinutesText;
  doorkit::DoorSwitches Switches;     // the kit's switches after the path
  doorkit::DropFileStream DropStream;  // what a DOOR32.SYS says of the stream
};

}  // namespace scrawlx
