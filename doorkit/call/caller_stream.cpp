#include "doorkit/call/caller_stream.h"

#include <memory>

#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/caller_stream_internal.h"
#include "doorkit/output/output_parts_internal.h"
#include "platform/serial.h"
#include "platform/stream_connect.h"
#include "platform/stream_device.h"
#include "platform/stream_socket.h"
#include "platform/stream_stdio.h"
#include "platform/system.h"
#include "platform/telnet_stream.h"

namespace doorkit {
namespace {

// A start-up error is one row of the local screen.
constexpr size_t RowWidth = 79;

// `before` + name + `after`, the name cut from the front when the whole
// would not fit on the row.
std::string Naming(std::string_view before, std::string_view name, std::string_view after) {
  size_t room = RowWidth - before.size() - after.size();
  std::string shown(name);
  if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room - 3));
  return std::string(before) + shown + std::string(after);
}

struct Opened {
  std::unique_ptr<platform::Stream> Stream;
  std::string Error;
};

Opened Fail(std::string message) { return {nullptr, std::move(message)}; }

// The stream of --socket, --stdio or --connect, the first given in that order.
Opened OpenSwitched(Door& door, const DoorSwitches& sw) {
  if (sw.Socket >= 0) {
    auto s = platform::SocketStream::Inherit(sw.Socket);
    if (!s) return Fail("Socket " + std::to_string(sw.Socket) + " " + platform::SocketProblem(sw.Socket) + "!");
    return {std::move(s), {}};
  }
  if (sw.Stdio) {
    if (sw.StdioClosed || !platform::StdioStream::Available()) return Fail("Standard Input/Output Not Open!");
    auto s = std::make_unique<platform::StdioStream>();
    door.Os.Sys.OnEnd(s->EndHook());
    return {std::move(s), {}};
  }
  auto s = platform::ConnectTcp(sw.ConnectHost, sw.ConnectPort);
  std::string where = sw.ConnectHost + ":" + std::to_string(sw.ConnectPort);
  if (!s) return Fail(Naming("Cannot Connect to ", where, "!"));
  return {std::move(s), {}};
}

Opened OpenDevice(Door& door, const std::string& path) {
  auto s = platform::DeviceStream::Open(path);
  if (!s) return Fail(Naming("", path, " Not Available!"));
  door.Os.Sys.OnEnd(s->EndHook());
  return {std::move(s), {}};
}

// DOOR32.SYS without a stream switch: the handle is inherited. Standard
// error is never the caller's: the door's own messages go there.
Opened OpenDoor32(Door& door, const DropFileStream& drop) {
  std::string handle = drop.HandleText.empty() ? std::to_string(drop.Handle) : drop.HandleText;
  std::string give = drop.CommType == 1 ? " Give --device=PATH" : " Give --stdio or --connect=HOST:PORT";
  if (!drop.HandleValid) return Fail(Naming("DOOR32.SYS Handle ", handle, " Not Valid!" + give));
  if (drop.Handle == 2) return Fail("DOOR32.SYS Handle 2 Is Standard Error!" + give);
  if (drop.CommType == 1) {
    auto s = platform::DeviceStream::Inherit(drop.Handle);
    if (!s) return Fail("Serial Handle " + handle + " Not Open!" + give);
    door.Os.Sys.OnEnd(s->EndHook());
    return {std::move(s), {}};
  }
  auto s = platform::SocketStream::Inherit(drop.Handle);
  if (!s) return Fail("Socket " + handle + " " + platform::SocketProblem(drop.Handle) + "!" + give);
  return {std::move(s), {}};
}

bool Door32Remote(const DropFileStream& drop) {
  return drop.Door32 && (drop.CommType == 1 || drop.CommType == 2);
}

}  // namespace

std::string SerialLinePath(const DoorSwitches& switches, const DropFileStream& drop, int port) {
  if (switches.Socket >= 0 || switches.Stdio || switches.Connect) return {};
  if (!switches.Device.empty()) return switches.Device;
  if (drop.Door32 || port <= 0) return {};
  return "/dev/ttyS" + std::to_string(port - 1);
}

std::string DoorSelectStream(Door& door, const DoorSwitches& switches, const DropFileStream& drop,
                             int port) {
  // A stream switch wins over the drop file, telnet included; --device is
  // one too, so it opens its device even when the drop file says port 0.
  OutputOf(door).Emulation.Encoding = switches.Encoding;
  CallOf(door).Call.ForcedScreen = switches.Size;
  Opened opened;
  bool telnet = switches.Telnet;
  if (switches.Socket >= 0 || switches.Stdio || switches.Connect) {
    opened = OpenSwitched(door, switches);
  } else if (!switches.Device.empty()) {
    opened = OpenDevice(door, switches.Device);
  } else if (drop.Door32 && (drop.CommType < 0 || drop.CommType > 2)) {
    std::string type = drop.CommTypeText.empty() ? std::to_string(drop.CommType) : drop.CommTypeText;
    return Naming("DOOR32.SYS Comm Type ", type, " Not Known! 0 Local, 1 Serial, 2 Telnet");
  } else if (Door32Remote(drop)) {
    opened = OpenDoor32(door, drop);
    telnet = telnet || drop.CommType == 2;
  } else if (drop.Door32 || port <= 0) {
    return {};  // a local call: no stream
  } else {
    opened = OpenDevice(door, SerialLinePath(switches, drop, port));
  }
  if (!opened.Stream) return opened.Error;
  if (telnet) opened.Stream = std::make_unique<platform::TelnetStream>(std::move(opened.Stream));
  door.Os.Serial.Attach(std::move(opened.Stream));
  return {};
}

std::vector<int> CallerDescriptors(const DoorSwitches& s, const DropFileStream& drop) {
  std::vector<int> fds;
  if (s.Stdio) {
    fds.push_back(0);
    fds.push_back(1);
  }
  if (s.Socket >= 0) fds.push_back(s.Socket);
  // A DOOR32.SYS handle counts when it may be the caller's: a serial
  // device, or a connected socket (so that a handle of 2 that is the board's
  // log still gets the message that it cannot be the caller).
  if (!s.AnyStream() && drop.Door32 && drop.Handle >= 0 &&
      (drop.CommType == 1 || (drop.CommType == 2 && platform::SocketProblem(drop.Handle).empty())))
    fds.push_back(drop.Handle);
  return fds;
}

}  // namespace doorkit
