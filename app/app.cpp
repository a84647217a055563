#include "app/app.h"

namespace scrawlx {

std::vector<int> CallerDescriptors(const CallSetup& setup) {
  const doorkit::DoorSwitches& s = setup.Switches;
  std::vector<int> fds;
  if (s.Stdio) {
    fds.push_back(0);
    fds.push_back(1);
  }
  if (s.Socket >= 0) fds.push_back(s.Socket);
  if (!s.AnyStream() && setup.DropStream.Door32 && setup.DropStream.CommType != 0 &&
      setup.DropStream.Handle >= 0)
    fds.push_back(setup.DropStream.Handle);
  return fds;
}

}  // namespace scrawlx
