#pragma once
// Helpers for the tests of the caller's streams: a serial kit opened on a
// stream, and bounded reads and writes on the far end.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <span>
#include <string>

#include "platform/serial.h"

namespace streamtest {

// A caller's line for tests that script only what it reads: every write is
// taken at once, the carrier never drops, and there is nothing to poll.
class ScriptedReadLine : public platform::Stream {
 public:
  int PollFd() const override { return -1; }
  size_t Write(std::span<const uint8_t> bytes) override { return bytes.size(); }
  bool WaitWritable(int) override { return true; }
  bool CarrierLost() override { return false; }
  void SetDtr(bool) override {}
  void Release() override {}
  void Reacquire() override {}
};

inline void OpenKit(platform::SerialKit& kit, std::unique_ptr<platform::Stream> stream,
                    int flow = 0) {
  kit.Attach(std::move(stream));
  int irq = 0;
  kit.SerialOpen(1, irq, 8, 0, 0, 0, flow, 0);
  kit.SerialSetCarrierWatch(1);
}

// What the far end receives until nothing more comes for `quietMs`.
inline std::string ReadFor(int fd, int quietMs = 100) {
  std::string got;
  char buf[4096];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, quietMs) > 0) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

inline void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Every byte the kit receives within `ms` (waiting on its descriptor), once
// `expect` bytes have come.
inline std::string Receive(platform::SerialKit& kit, size_t expect, int ms = 1000) {
  std::string got;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (got.size() < expect && std::chrono::steady_clock::now() < end) {
    while (kit.SerialCharsWaiting()) got.push_back(static_cast<char>(kit.SerialReadChar()));
    if (got.size() >= expect) break;
    pollfd p{kit.PollFd(), POLLIN, 0};
    if (p.fd < 0) break;
    poll(&p, 1, 20);
  }
  return got;
}

// Waits up to `ms` for the kit to see the carrier lost.
inline bool CarrierLostWithin(platform::SerialKit& kit, int ms = 1000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    kit.SerialCharsWaiting();
    if (kit.SerialCarrierLost()) return true;
    usleep(5000);
  }
  return false;
}

}  // namespace streamtest
