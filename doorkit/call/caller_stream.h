#pragma once
// How the caller reaches the door on Linux: the stream switches every door
// built on the kit takes, what a DOOR32.SYS says of the stream, and the
// descriptors that may carry it. DoorStartStream opens it before DoorOpen.
#include <string>
#include <vector>

#include "doorkit/output/caller_encoding.h"
#include "platform/screen_size.h"

namespace doorkit {

// The stream switches a door was started with.
struct DoorSwitches {
  int Socket = -1;           // --socket=N
  bool Stdio = false;        // --stdio
  std::string ConnectHost;   // --connect=HOST:PORT
  int ConnectPort = 0;
  bool Connect = false;
  bool Telnet = false;       // --telnet
  std::string Device;        // --device=PATH
  bool Console = false;      // --console
  CallerEncoding Encoding = CallerEncoding::Auto;  // --encoding=auto|utf8|cp437
  platform::ScreenSize Size;  // --size=COLSxROWS; 0 x 0: found at the start of the call
  bool StdioClosed = false;  // --stdio found standard input or output closed at the start
  bool AnyStream() const { return Socket >= 0 || Stdio || Connect || !Device.empty(); }
};

// What a DOOR32.SYS drop file says of the stream (comm type 0 local,
// 1 serial, 2 telnet; the handle an inherited descriptor).
struct DropFileStream {
  bool Door32 = false;
  int CommType = 0;  // -1 when its line is no number
  int Handle = -1;
  bool HandleValid = true;   // the handle's line is a descriptor number
  std::string HandleText;    // the handle's line as written, for messages
  std::string CommTypeText;  // the comm type's line as written, for messages
};

// Descriptors that may carry the caller's stream, as far as the switches
// and the drop file tell: where a start-up message must never go.
std::vector<int> CallerDescriptors(const DoorSwitches& switches, const DropFileStream& drop);

}  // namespace doorkit
