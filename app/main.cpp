// Scrawlbox Lite: a wall of one-liners for BBS callers.
#include "app/admission.h"
#include "app/app.h"
#include "app/call_log.h"
#include "app/command_line.h"
#include "app/main_line.h"
#include "app/wall_file.h"
#include "app/wall_screen.h"
#include "doorkit/door.h"
#include "doorkit/call/open_close.h"
#include "doorkit/call/switches.h"
#include "platform/linux_platform.h"

int main(int argc, char** argv) {
  // First of all, before the door opens a descriptor of its own.
  std::vector<std::string> words = doorkit::CommandWords(argc, argv);
  scrawlx::CommandLine line = scrawlx::ParseCommandLine(words);
  if (doorkit::DoorAnswerHelp(line.Help, line.Version, scrawlx::DoorProgram())) return 0;
  platform::LinuxPlatform os(platform::ConsoleWanted(line.LocalMode, line.Switches.Console, line.Switches.Stdio));
  scrawlx::App app(os.Get());
  scrawlx::RunStartup(app, line);
  doorkit::Door door(os.Get());
  scrawlx::LogCallEnd(app, door);
  scrawlx::OpenCallerStream(app, door);
  scrawlx::AdmitCaller(app, door);
  scrawlx::EnsureWallFile();
  scrawlx::WallDialogue(app, door);
  doorkit::DoorClose(door);
}
