#pragma once
// One start for a door on Linux: the whole command line, the platform, the
// drop file, the caller's stream and the opened call. It runs in stages,
// so that a door with steps of its own (a configuration file, screens of
// its own) runs them between; the top of the kit, above the prompts, as it
// fills their settings too.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/call/drop_file.h"
#include "doorkit/call/switches.h"
#include "doorkit/door.h"
#include "doorkit/door_call.h"

namespace platform {
// The Linux platform a start builds.
class LinuxPlatform;
}

namespace doorkit {

// What the start learns, stage by stage.
struct DoorStartup {
  const DoorProgram* Program = nullptr;
  std::vector<std::string> Given;  // the words after the program's name
  DoorCommandLine Line;
  DoorCaller Caller;  // the drop file's caller; without one "Sysop" (local) or "Guest"
  bool DropFileRead = false;
  DoorCall Settings;  // the settings DoorOpen gets: the caller's, with the usual defaults
  int16_t PortMode = 0, FlowControl = 2, IrqLine = 0;  // DoorOpen's three numbers
  // Shows a start-up error the door's own way; the program then ends with
  // status 1 if the hook has not ended it. Unset: the kit shows the message
  // on the console, or writes it to standard error without one.
  std::function<void(std::string_view message)> OnError;
};

// Stage 1: reads the command line (first of all: see ParseDoorCommandLine);
// --help and --version are answered on standard output, and the program
// ends with status 0.
DoorStartup DoorStartParse(int argc, const char* const* argv, const DoorProgram& program);

// Stage 2: a command-line error ends the start; the drop file of
// --dropfile is read (none in a local run), --node stands over its node,
// and Settings is filled from the caller (DoorCallFor). The start-up message,
// or the empty text.
std::string DoorStartRead(DoorStartup& start);

// The call settings for `caller`: the caller's facts (name on the status
// line, connection, port, emulation, minutes, screen rows) and the usual
// texts, limits and display defaults, for a door to change as it likes.
DoorCall DoorCallFor(const DoorCaller& caller, bool local);

// Stage 3: opens the caller's stream the switches or the drop file name
// (DoorSelectStream), and checks that a call without one has the sysop at
// a console. The start-up message, or the empty text.
std::string DoorStartStream(Door& door, const DoorSwitches& switches, const DoorCaller& caller,
                            std::string_view programName);

// Reports `message` through OnError or the kit's way, and ends with status 1.
[[noreturn]] void DoorStartFailed(const DoorStartup& start, platform::Platform os, std::string_view message);

// The whole start over the Linux platform, which it owns with the door.
class DoorStart {
 public:
  // Stage 1, then builds the platform and the door; opens nothing yet.
  DoorStart(int argc, const char* const* argv, const DoorProgram& program);
  ~DoorStart();
  DoorStart(const DoorStart&) = delete;
  DoorStart& operator=(const DoorStart&) = delete;

  // Stage 2, once: after it a door may change Setup.Settings before Open.
  void Read();
  // Stages 2 (unless run) and 3, then DoorOpen; any error ends the program
  // as DoorStartFailed does. The open call's door.
  Door& Open();

  const DoorCaller& Caller() const { return Setup.Caller; }
  Door& TheDoor() { return *door_; }
  platform::Platform Os();

  DoorStartup Setup;

 private:
  std::unique_ptr<platform::LinuxPlatform> os_;
  std::unique_ptr<Door> door_;
  bool read_ = false;
};

}  // namespace doorkit
