/*
 * Carries a call over a terminal device, using the descriptor channel that FdStream reads and
 * writes. Open and Inherit admit terminals only. The constructor asks once whether the device
 * answers for modem lines, and that answer steers both the carrier check and DTR. Reacquire takes
 * raw mode through the shared TerminalMode; Release, the destructor or an end hook gives it back.
 */
#include "platform/stream_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/stream_fd.h"

namespace platform {
namespace {

bool ReadModemLines(int fd, int& lines) { return ioctl(fd, TIOCMGET, &lines) == 0; }

// Raw 8N1 with the speed untouched and the modem lines left to the door.
void MakeSerialRaw(termios& mode, int flow) {
  MakeRaw(mode);
  mode.c_cflag &= ~(CSTOPB | CRTSCTS);
  mode.c_cflag |= CLOCAL | CREAD;
  // `flow` is a bit mask: 1 asks for XON/XOFF, 2 for RTS/CTS, so 3 turns on both and 0 neither.
  if (flow & 2) mode.c_cflag |= CRTSCTS;
  if (flow & 1) mode.c_iflag |= IXON | IXOFF;
}

}  // namespace

DeviceStream::DeviceStream(int fd, bool owned)
    : FdStream(fd, fd), owned_(owned), mode_(std::make_shared<TerminalMode>(fd)), window_(fd) {
  int lines = 0;
  modemLines_ = ReadModemLines(fd, lines);
}

DeviceStream::~DeviceStream() {
  // Restoring needs the descriptor still open, so it comes before the close; an end hook that runs
  // later finds nothing taken.
  mode_->Restore();
  if (owned_) close(io_.In);
}

std::unique_ptr<DeviceStream> DeviceStream::Open(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for carrier on a serial line.
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!isatty(fd)) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<DeviceStream>(fd, true);
}

std::unique_ptr<DeviceStream> DeviceStream::Inherit(int fd) {
  if (fd < 0 || !isatty(fd)) return nullptr;
  return std::make_unique<DeviceStream>(fd, false);
}

bool DeviceStream::CarrierLost() {
  if (io_.Lost) return true;
  int lines = 0;
  // A low carrier detect is not stored in Lost, so the next call asks the line afresh.
  if (modemLines_ && ReadModemLines(io_.In, lines)) return !(lines & TIOCM_CD);
  if (InputGone(io_.In, POLLIN)) io_.Lost = true;
  return io_.Lost;
}

void DeviceStream::SetDtr(bool high) {
  if (!modemLines_) return;
  int dtr = TIOCM_DTR;
  ioctl(io_.In, high ? TIOCMBIS : TIOCMBIC, &dtr);
}

void DeviceStream::Reacquire() {
  if (io_.Lost) return;
  int flow = flow_;
  mode_->Take([flow](termios& mode) { MakeSerialRaw(mode, flow); });
}

}  // namespace platform
