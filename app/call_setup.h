#pragma once
// What the command line, the configuration file and the drop file give.
#include <string>

#include "doorkit/call/caller_stream.h"
#include "doorkit/echo/ftn_address.h"

namespace scrawlx {

struct CallSetup {
  std::string Title;
  std::string CommandLine;  // the command tail, trimmed and upper-cased
  std::string ConfigPath;    // as given
  bool LocalMode = false;
  std::string DropFilePath;  // as given: --dropfile, else the configuration's line 1
  std::string SysopName;
  std::string UserName;
  std::string ConnectionText;
  std::string PortText;
  std::string GraphicsText;
  std::string MinutesText;
  int CallerRows = 0;   // the drop file's screen length; 0 when it gives none
  int NodeSwitch = -1;  // --node=N; -1 when not given
  int Node = -1;        // --node, else the drop file's; -1 when neither says
  bool DropFileRead = false;  // the caller's fields come from the drop file
  std::string PortError;  // the drop file's port line names no COM port: the message
  doorkit::DoorSwitches Switches;     // the kit's switches after the path
  doorkit::DropFileStream DropStream;  // what a DOOR32.SYS says of the stream
  std::string DropBoard;  // the board's name as the drop file gives it; empty where it has none
  std::string EchoBase;   // --echo: the shared wall's echo area; empty: none
  doorkit::FtnAddress EchoAddress;  // --address
  std::string BoardName;  // --board
};

}  // namespace scrawlx
