#pragma once
// The whole platform of a door run on Linux: the video array, the system,
// the console (the door's own terminal, or none) and the serial kit.
#include <memory>

#include "platform/console.h"
#include "platform/linux_system.h"
#include "platform/platform.h"
#include "platform/serial.h"
#include "platform/video.h"

namespace platform {

// Whether the door should take /dev/tty as its console. A board that starts
// the door redirects standard input and output, so only a local run, the
// --console switch, or a sysop who started the door by hand on a terminal
// gives one; never when that terminal is the caller's stream (--stdio).
bool ConsoleWanted(bool localMode, bool consoleSwitch, bool stdioCaller);

// The rule itself, with the terminal facts given: `stdioOnConsole` is true
// when standard input and output are the door's own terminal (with
// --stdio, when either of them is).
bool ConsoleRule(bool localMode, bool consoleSwitch, bool stdioCaller, bool stdioOnConsole);

class LinuxPlatform {
 public:
  // Opens the console when wanted; a terminal that cannot be opened leaves
  // the door headless.
  explicit LinuxPlatform(bool wantConsole);
  ~LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  Platform Get() { return Platform{video_, system_, *console_, serial_}; }
  bool HasConsole() const { return console_->Present(); }
  LinuxSystem& System() { return system_; }
  VideoMemory& Video() { return video_; }
  Console& Local() { return *console_; }
  SerialKit& Serial() { return serial_; }

 private:
  // Puts the last state of the video array on the console and gives the
  // terminal back; runs once, on whichever way out comes first.
  void Finish();

  VideoMemory video_;
  std::unique_ptr<Console> console_;
  bool finished_ = false;
  // Declared after the console: its end hooks still reach the console.
  LinuxSystem system_;
  SerialKit serial_;
};

}  // namespace platform
