#include "platform/telnet_stream.h"

#include <cstddef>  // libtelnet.h needs size_t
#include <libtelnet.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {
namespace {

// What the door takes on itself and lets the caller's terminal take on; any
// other option is refused.
constexpr telnet_telopt_t Options[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

constexpr uint8_t Iac = 255;

}  // namespace

TelnetStream::TelnetStream(std::unique_ptr<Stream> inner) : inner_(std::move(inner)) {
  telnet_ = telnet_init(Options, &TelnetStream::OnEvent, 0, this);
}

TelnetStream::~TelnetStream() {
  if (telnet_) telnet_free(telnet_);
}

void TelnetStream::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  auto* me = static_cast<TelnetStream*>(self);
  switch (event->type) {
    case TELNET_EV_DATA: {
      // Data never outgrows the bytes it came in, so it fits the caller's span.
      size_t n = std::min(event->data.size, me->into_.size() - me->got_);
      std::memcpy(me->into_.data() + me->got_, event->data.buffer, n);
      me->got_ += n;
      break;
    }
    case TELNET_EV_SEND:
      me->encoded_.append(event->data.buffer, event->data.size);
      break;
    default:  // commands and negotiation are dropped; no subnegotiation gets here
      break;
  }
}

bool TelnetStream::Flush() {
  while (!toPeer_.empty()) {
    size_t n = inner_->Write(
        {reinterpret_cast<const uint8_t*>(toPeer_.data()), toPeer_.size()});
    if (n == 0) return false;
    toPeer_.erase(0, n);
  }
  return true;
}

void TelnetStream::Owe() {
  toPeer_ += encoded_;
  encoded_.clear();
  if (Flush() || toPeer_.size() <= MaxOwed) return;
  gone_ = true;
  toPeer_.clear();
}

size_t TelnetStream::Read(std::span<uint8_t> into) {
  into_ = into;
  got_ = 0;
  std::array<uint8_t, 4096> raw;
  // Bytes that were all protocol give no data: read on, so a wait does not
  // stop while the inner stream still holds some.
  for (size_t taken = 0; got_ == 0 && !gone_ && taken < MaxReadAtOnce;) {
    size_t n = inner_->Read(std::span(raw).first(std::min(raw.size(), into.size())));
    if (n == 0) break;
    taken += n;
    passed_.clear();
    filter_.Pass(std::span(raw).first(n), passed_);
    encoded_.clear();
    telnet_recv(telnet_, passed_.data(), passed_.size());
    Owe();  // answers to the peer's requests
  }
  into_ = {};
  return got_;
}

size_t TelnetStream::Write(std::span<const uint8_t> bytes) {
  if (gone_ || !Flush() || bytes.empty()) return 0;
  bytes = bytes.first(std::min<size_t>(bytes.size(), 4096));  // a slow caller costs no re-encoding
  encoded_.clear();
  telnet_send(telnet_, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  size_t sent = inner_->Write(
      {reinterpret_cast<const uint8_t*>(encoded_.data()), encoded_.size()});
  // Count the data bytes whose encoding went out; an IAC IAC cut in half
  // keeps its second IAC for the next flush.
  size_t taken = 0, pos = 0;
  while (taken < bytes.size() && pos < sent) {
    pos += bytes[taken] == Iac ? 2 : 1;
    ++taken;
  }
  if (pos > sent) toPeer_.push_back(static_cast<char>(Iac));
  encoded_.clear();
  return taken;
}

bool TelnetStream::WaitWritable(int timeoutMs) {
  if (!inner_->WaitWritable(timeoutMs)) return false;
  Flush();
  return true;
}

bool TelnetStream::CarrierLost() {
  if (gone_ || inner_->CarrierLost()) return true;
  Flush();  // a half-sent IAC IAC leaves at the next watch
  return inner_->CarrierLost();
}

void TelnetStream::Release() {
  Flush();
  inner_->Release();
}

void TelnetStream::Reacquire() {
  inner_->Reacquire();
  if (offered_) return;
  offered_ = true;
  encoded_.clear();
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
  Owe();
}

ScreenSize TelnetStream::CallerScreen() {
  if (filter_.Window().Known()) return filter_.Window();
  return inner_->CallerScreen();
}

bool TelnetStream::CallerScreenPending() const {
  return offered_ && !gone_ && !filter_.WindowRefused() && !filter_.WindowReported();
}

}  // namespace platform
