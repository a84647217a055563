// A door built from the kit alone: opens the call on the caller's stream
// that the kit's switches name, echoes the caller's keys until Enter, and
// closes. End-to-end tests drive it.
#include <cstdio>
#include <string>

#include "doorkit/call/caller_stream_internal.h"
#include "doorkit/call/switches_internal.h"
#include "doorkit/classic.h"
#include "doorkit/zediraz2.h"
#include "doors/test_call.h"
#include "platform/linux_platform.h"

constexpr doorkit::DoorProgram Program{"calldoor", "1.0", "", "", {}};

int main(int argc, char** argv) {
  std::vector<std::string> words = doorkit::CommandWords(argc, argv);
  doorkit::DoorCommandLine line = doorkit::ParseDoorCommandLine(words, Program);
  const doorkit::DoorSwitches& switches = line.Switches;
  platform::LinuxPlatform os(platform::ConsoleWanted(false, switches.Console, switches.Stdio));
  doorkit::Door door(os.Get());
  std::string error = line.Error;
  if (error.empty()) error = doorkit::DoorSelectStream(door, switches, doorkit::DropFileStream{}, 0);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    os.System().EndProgram(1);
  }
  int16_t portMode = 1, flowControl = 0, irqLine = 0;
  doorkit::DoorOpen(door, testdoor::TestDoorCall(), portMode, flowControl, irqLine);
  doorkit::DoorSendLine(door, "calldoor ready");
  testdoor::EchoUntilEnter(door);
  doorkit::DoorSendLine(door, "");
  doorkit::DoorSendLine(door, "calldoor done");
  doorkit::DoorClose(door);
}
