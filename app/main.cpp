// Scrawlbox Lite: a wall of one-liners for BBS callers.
#include "app/app.h"
#include "app/command_line.h"
#include "app/main_line.h"
#include "platform/linux_platform.h"

int main(int argc, char** argv) {
  scrawlx::CommandLine line = scrawlx::ParseCommandLine(scrawlx::CommandTail(argc, argv));
  platform::LinuxPlatform os(platform::ConsoleWanted(line.LocalMode, line.Switches.Console, line.Switches.Stdio));
  scrawlx::App app(os.Get());
  scrawlx::RunStartup(app, line);
  // Admission, the wall and the close follow here.
  os.System().EndProgram(0);
}
