#pragma once
// The caller on standard input and output, as boards that run doors on
// them (often in a pseudo-terminal) hand the caller over. The end of input
// or refused output is carrier loss; hanging up closes both. A terminal
// behind them is in raw mode while the call has the stream.
#include <functional>
#include <memory>

#include "platform/stream_fd.h"
#include "platform/stream_termios.h"

namespace platform {

class StdioStream final : public FdStream {
 public:
  // Tests pass the two ends of a pipe or a pseudo-terminal.
  explicit StdioStream(int in = 0, int out = 1);
  ~StdioStream() override;
  StdioStream(const StdioStream&) = delete;
  StdioStream& operator=(const StdioStream&) = delete;

  // True when both descriptors are open.
  static bool Available(int in = 0, int out = 1);

  bool CarrierLost() override;
  void SetDtr(bool high) override;
  void Release() override;
  void Reacquire() override;
  ScreenSize CallerScreen() override { return window_.Now(); }

  // Restores the terminal modes at the program's end, whichever way it ends.
  std::function<void()> EndHook() const;

 private:
  bool sameTerminal_ = false;  // output is the terminal that input is
  std::shared_ptr<TerminalMode> inMode_, outMode_;
  TerminalWindow window_;  // of the output's terminal, else the input's
};

}  // namespace platform
