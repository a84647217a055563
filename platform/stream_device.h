#pragma once
// The caller on a serial device: raw 8N1 at the speed the board left, the
// flow control asked for. Carrier loss is carrier detect low where the
// device has modem lines, else the device hanging up; hanging up drops DTR.
// Releasing puts the device's mode back as it was found.
#include <functional>
#include <memory>
#include <string>

#include "platform/stream_fd.h"
#include "platform/stream_termios.h"

namespace platform {

class DeviceStream final : public FdStream {
 public:
  // `owned`: the door opened the device and closes it when done.
  DeviceStream(int fd, bool owned);
  ~DeviceStream() override;
  DeviceStream(const DeviceStream&) = delete;
  DeviceStream& operator=(const DeviceStream&) = delete;

  // Opens the terminal device at `path`; none when it cannot be opened or
  // is not a terminal.
  static std::unique_ptr<DeviceStream> Open(const std::string& path);
  // The terminal device on inherited descriptor `fd`; none when it is not
  // an open terminal.
  static std::unique_ptr<DeviceStream> Inherit(int fd);

  bool CarrierLost() override;
  bool CarrierAskedOnly() const override { return modemLines_ && !io_.Lost; }
  void SetDtr(bool high) override;
  void Release() override { mode_->Restore(); }
  void Reacquire() override;
  void SetFlowControl(int mode) override { flow_ = mode; }
  ScreenSize CallerScreen() override { return window_.Now(); }

  bool HasModemLines() const { return modemLines_; }
  // Restores the device's mode at the program's end.
  std::function<void()> EndHook() const { return RestoreHook(mode_); }

 private:
  bool owned_;
  bool modemLines_;
  int flow_ = 0;
  std::shared_ptr<TerminalMode> mode_;
  TerminalWindow window_;  // a pseudo-terminal's; a serial line has none
};

}  // namespace platform
