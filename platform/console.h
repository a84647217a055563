#pragma once
// The door's own terminal: it shows the video array and is the sysop's
// keyboard. Without one (a headless call) nothing is drawn and no key comes.
#include <string>

#include "platform/video.h"

namespace platform {

class Console {
 public:
  virtual ~Console() = default;

  virtual bool Present() const = 0;
  // Draws the cells that changed since the last draw, and the cursor.
  virtual void Draw(const VideoMemory& video) = 0;
  // Descriptor to wait on for keys; -1 when there is none.
  virtual int PollFd() const = 0;
  // Milliseconds until keys typed so far settle without another byte (a
  // lone Escape becomes the Escape key); -1 when nothing waits to settle.
  virtual int MsToSettle() { return -1; }

  // Reads what the terminal sent into the key queue, without waiting.
  virtual void Pump() = 0;
  virtual bool KeyWaiting() = 0;
  // True while the next queued key was typed with Alt.
  virtual bool AltHeld() = 0;
  // The next key without waiting: one byte for an ordinary key, byte 0 and
  // the PC scan code for an extended or Alt key, empty when none waits.
  virtual std::string ReadKey() = 0;

  // Hands the terminal back in the mode the door found, for a shell.
  virtual void Suspend() = 0;
  // Raw mode again, then the whole screen redrawn from the video array.
  virtual void Resume(const VideoMemory& video) = 0;
  // Final restore; safe to call more than once.
  virtual void Restore() = 0;

  // True when a console was wanted but the process has no controlling
  // terminal to open (started by su -c, setsid, a daemon).
  virtual bool NoControllingTerminal() const { return false; }
};

// A console for headless calls: draws nothing, has no keys.
class HeadlessConsole final : public Console {
 public:
  explicit HeadlessConsole(bool noControllingTerminal = false) : noTerminal_(noControllingTerminal) {}
  bool Present() const override { return false; }
  void Draw(const VideoMemory&) override {}
  int PollFd() const override { return -1; }
  void Pump() override {}
  bool KeyWaiting() override { return false; }
  bool AltHeld() override { return false; }
  std::string ReadKey() override { return {}; }
  void Suspend() override {}
  void Resume(const VideoMemory&) override {}
  void Restore() override {}
  bool NoControllingTerminal() const override { return noTerminal_; }

 private:
  bool noTerminal_;
};

}  // namespace platform
