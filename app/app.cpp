#include "app/app.h"

#include "platform/stream_socket.h"

namespace scrawlx {

std::vector<int> CallerDescriptors(const CallSetup& setup) {
  const doorkit::DoorSwitches& s = setup.Switches;
  std::vector<int> fds;
  if (s.Stdio) {
    fds.push_back(0);
    fds.push_back(1);
  }
  if (s.Socket >= 0) fds.push_back(s.Socket);
  // A DOOR32.SYS handle counts when it may be the caller's: a serial
  // device, or a connected socket (so that a handle of 2 that is the board's
  // log still gets the message that it cannot be the caller).
  const doorkit::DropFileStream& drop = setup.DropStream;
  if (!s.AnyStream() && drop.Door32 && drop.Handle >= 0 &&
      (drop.CommType == 1 || (drop.CommType == 2 && platform::SocketProblem(drop.Handle).empty())))
    fds.push_back(drop.Handle);
  return fds;
}

}  // namespace scrawlx
