#pragma once
// The console on the door's own terminal: raw mode while the door runs,
// the video array drawn on the terminal's normal screen, and the keys the
// sysop types decoded into the PC's keys.
#include <termios.h>

#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/tty_renderer.h"

namespace platform {

class TtyConsole final : public Console {
 public:
  // Opens the terminal and puts it in raw mode; null when it cannot be
  // opened or is no terminal.
  static std::unique_ptr<TtyConsole> Open(const char* path = "/dev/tty");
  // Takes over an open terminal descriptor, which it closes at the end.
  // `fd` must be a terminal.
  explicit TtyConsole(int fd);
  ~TtyConsole() override;
  TtyConsole(const TtyConsole&) = delete;
  TtyConsole& operator=(const TtyConsole&) = delete;

  bool Present() const override { return true; }
  void Draw(const VideoMemory& video) override;
  int PollFd() const override { return Live() && !hungUp_ ? fd_ : -1; }
  int MsToSettle() override;
  void Pump() override;
  bool KeyWaiting() override;
  bool AltHeld() override;
  std::string ReadKey() override;
  void Suspend() override;
  void Resume(const VideoMemory& video) override;
  void Restore() override;

  int Fd() const { return fd_; }

 private:
  bool Live() const { return !suspended_ && !restored_; }
  void EnterRaw();
  void LeaveRaw();
  void Write(const std::string& bytes);
  TerminalSize Size() const;

  int fd_;
  termios found_{};  // the mode the door found the terminal in
  int fatalRestore_ = -1;
  bool suspended_ = false;
  bool restored_ = false;
  bool hungUp_ = false;
  unsigned resizes_ = 0;
  TtyRenderer renderer_;
  KeyDecoder keys_;
};

}  // namespace platform
