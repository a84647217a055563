#pragma once
// The mode and descriptor flags that a stream changes on a descriptor for
// the call, and their restore. Restore is safe to call more than once, so
// the stream, its release and the program's end hooks may all call it.
#include <termios.h>

#include <functional>
#include <memory>

#include "platform/stream.h"

namespace platform {

class TerminalMode {
 public:
  explicit TerminalMode(int fd) : fd_(fd) {}
  ~TerminalMode() { Restore(); }
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  // Saves the descriptor's flags (and its terminal mode when it is a
  // terminal), makes it non-blocking and, on a terminal, sets the mode
  // that `change` makes of the saved one (no `change`: the terminal mode is
  // left alone). Does nothing while taken.
  void Take(const std::function<void(termios&)>& change);
  // Puts back what Take saved.
  void Restore();
  bool Taken() const { return taken_; }

 private:
  int fd_;
  bool taken_ = false;
  bool terminal_ = false;
  int flags_ = 0;
  termios saved_{};
  int fatalRestore_ = -1;
};

// The restore as an end hook: it outlives the stream harmlessly, since the
// stream restores before it lets go of its descriptor.
inline std::function<void()> RestoreHook(const std::shared_ptr<TerminalMode>& mode) {
  return [mode] { mode->Restore(); };
}

// A terminal's window size (TIOCGWINSZ), asked again only after a resize
// signal has come: cheap enough for every poll of the door's waits.
class TerminalWindow {
 public:
  explicit TerminalWindow(int fd) : fd_(fd) {}
  ScreenSize Now();

 private:
  int fd_;
  bool asked_ = false;
  unsigned resizes_ = 0;
  ScreenSize size_;
};

// Raw mode for a caller's terminal: no echo, no line editing, no signals
// or flow control from the caller's bytes, no output translation; reads
// return as soon as one byte is there.
void MakeRaw(termios& mode);

}  // namespace platform
