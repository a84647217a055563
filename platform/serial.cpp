#include "platform/serial.h"

#include <array>
#include <chrono>

#include "platform/stop_signal.h"

namespace platform {

void SerialKit::Attach(std::unique_ptr<Stream> stream) { stream_ = std::move(stream); }

void SerialKit::SerialOpen(int port, int& /*irq*/, int /*dataBits*/, int /*parity*/,
                           int /*stopBits*/, int32_t /*speed*/, int flowControl,
                           int /*useFossil*/) {
  // Port 0 opens nothing: sending does nothing, nothing waits, and the
  // carrier counts as present.
  if (port == 0 || !stream_) {
    open_ = false;
    return;
  }
  if (!open_) {
    stream_->SetFlowControl(flowControl);
    stream_->Reacquire();
  }
  open_ = true;
}

void SerialKit::SerialClose() {
  SerialFlush();
  if (open_ && stream_) stream_->Release();
  open_ = false;
}

void SerialKit::SerialPurgeInput() {
  Pump();
  received_.clear();
}

int SerialKit::SerialCharsWaiting() {
  if (received_.empty()) Pump();
  return received_.empty() ? 0 : 1;
}

int SerialKit::SerialReadChar() {
  if (received_.empty()) Pump();
  if (received_.empty()) return 0;
  uint8_t b = received_.front();
  received_.pop_front();
  return b;
}

void SerialKit::SerialSetCarrierWatch(int mode) { carrierWatch_ = mode != 0; }

int SerialKit::SerialCarrierLost() {
  if (!open_) return 0;
  return (stalled_ || stream_->CarrierLost()) ? 1 : 0;
}

void SerialKit::SerialSetDTR(int flag) {
  SerialFlush();  // what was sent reaches the caller before the line drops
  if (open_) stream_->SetDtr(flag != 0);
}

void SerialKit::SerialSend(std::string_view text) {
  if (!open_ || text.empty()) return;
  if (gathered_.size() + text.size() > GatherBytes) SerialFlush();
  gathered_.append(text);
  if (gathered_.size() >= GatherBytes) SerialFlush();
}

void SerialKit::SerialFlush() {
  if (gathered_.empty()) return;
  if (open_) Deliver(gathered_);
  gathered_.clear();
}

void SerialKit::Deliver(std::string_view text) {
  auto bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  using Clock = std::chrono::steady_clock;
  auto lastProgress = Clock::now();
  while (!bytes.empty()) {
    if (SerialCarrierLost()) return;  // gives up at once once the carrier is gone
    size_t n = stream_->Write(bytes);
    if (n > 0) {
      bytes = bytes.subspan(n);
      lastProgress = Clock::now();
      continue;
    }
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastProgress);
    if (waited.count() >= stallMs_) {
      stalled_ = true;  // a caller who stopped reading counts as gone
      return;
    }
    // The door is ending: what a caller does not take at once is dropped,
    // so a caller who stopped reading cannot hold the end up.
    if (StopSignalled()) return;
    stream_->WaitWritable(static_cast<int>(stallMs_ - waited.count()));
  }
}

int SerialKit::PollFd() const { return open_ ? stream_->PollFd() : -1; }

void SerialKit::Pump() {
  if (!open_) return;
  // Read-in happens only when the buffer is empty, and takes at most
  // ReadInBytes: a caller who sends faster than the door reads can never
  // grow the buffer past that, nor keep the door inside this loop.
  std::array<uint8_t, 4096> chunk;
  for (size_t taken = 0; taken < ReadInBytes; taken += chunk.size()) {
    size_t n = stream_->Read(chunk);
    if (n == 0) return;
    for (size_t i = 0; i < n; ++i) Receive(chunk[i]);
    if (n < chunk.size()) return;
  }
}

void SerialKit::Receive(uint8_t byte) {
  bool dropped = afterCr_ && (byte == '\n' || byte == 0);
  afterCr_ = byte == '\r';
  if (!dropped) received_.push_back(byte);
}

}  // namespace platform
