// Scrawlbox Lite: a wall of one-liners for BBS callers.
#include "app/admission.h"
#include "app/app.h"
#include "app/call_log.h"
#include "app/command_line.h"
#include "app/main_line.h"
#include "app/wall_echo.h"
#include "app/wall_file.h"
#include "app/wall_screen.h"
#include "doorkit/door.h"
#include "doorkit/call/open_close.h"
#include "doorkit/prompts/door_start.h"

int main(int argc, char** argv) {
  // First of all, before the door opens a descriptor of its own.
  doorkit::DoorStart start(argc, argv, scrawlx::DoorProgram());
  scrawlx::App app(start.TheDoor());
  scrawlx::RunStartup(app, scrawlx::CommandLineFrom(start.Setup.Line, start.Setup.Given));
  doorkit::Door& door = start.TheDoor();
  scrawlx::LogCallEnd(app, door);
  scrawlx::OpenCallerStream(app, door);
  scrawlx::AdmitCaller(app, door);
  scrawlx::EnsureWallFile();
  scrawlx::TakeEchoLines(app);
  scrawlx::WallDialogue(app, door);
  doorkit::DoorClose(door);
}
