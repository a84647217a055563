// Scrawlbox Lite: a wall of one-liners for BBS callers.
#include "app/app.h"
#include "app/command_line.h"
#include "app/main_line.h"
#include "platform/console.h"
#include "platform/linux_system.h"
#include "platform/serial.h"
#include "platform/video.h"

namespace {

// The platform of a run until the console lands: headless.
struct Bundle {
  Bundle() { platform::VideoReset(video); }
  platform::Platform Get() { return platform::Platform{video, system, console, serial}; }

  platform::LinuxSystem system;
  platform::HeadlessConsole console;
  platform::VideoMemory video;
  platform::SerialKit serial;
};

}  // namespace

int main(int argc, char** argv) {
  scrawlx::CommandLine line = scrawlx::ParseCommandLine(scrawlx::CommandTail(argc, argv));
  Bundle bundle;
  scrawlx::App app(bundle.Get());
  scrawlx::RunStartup(app, line);
  // Admission, the wall and the close follow here.
  bundle.system.EndProgram(0);
}
