/*
 * Replaces clock, console and caller's line with objects in memory, so a test runs without real
 * time or devices. Wait and Advance move a tick counter and run the events that After queued; keys
 * and inbound bytes wait in queues until read. FakePlatform shares its clock with the stream,
 * which stamps each write.
 */
#include "fakes/fake_platform.h"

#include <algorithm>
#include <cstring>

namespace fakes {

// Wraps at midnight: one tick before it, advancing 2 gives 1.
int32_t FakeSystem::BiosTicks() {
  return static_cast<int32_t>((start_ + elapsed_) % platform::TicksPerDay);
}

void FakeSystem::Wait(std::span<const int>, int timeoutMs) {
  ++waits;
  int64_t ticks = 1;
  if (sleeps) {
    // Rounds up, so TickMs + 1 milliseconds take 2 ticks; the next line stops the sleep at the
    // first event due.
    ticks = std::max<int64_t>(1, (timeoutMs + TickMs - 1) / TickMs);
    if (!events_.empty()) ticks = std::clamp<int64_t>(events_.begin()->first - elapsed_, 1, ticks);
  }
  Advance(ticks);
}

int FakeSystem::RunShell() { return shell ? shell() : -1; }

int FakeSystem::RunCommand(const std::string& command) {
  commands.push_back(command);
  return 0;
}

void FakeSystem::Advance(int64_t ticks) {
  // The clock jumps first: after Advance(5), an event due at 2 sees 5.
  elapsed_ += ticks;
  RunDue();
}

void FakeSystem::After(int64_t ticks, std::function<void()> event) {
  events_.emplace(elapsed_ + ticks, std::move(event));
  RunDue();
}

void FakeSystem::RunDue() {
  while (!events_.empty() && events_.begin()->first <= elapsed_) {
    // Taken out before it runs, since an event may call After and re-enter this loop.
    auto event = std::move(events_.begin()->second);
    events_.erase(events_.begin());
    event();
  }
}

std::string FakeConsole::ReadKey() {
  if (keys_.empty()) return {};
  std::string key = keys_.front().first;
  keys_.pop_front();
  return key;
}

void FakeConsole::Type(const std::string& bytes) {
  for (char c : bytes) keys_.emplace_back(std::string(1, c), false);
}

void FakeConsole::Extended(uint8_t scan) {
  // A braced list keeps the leading NUL, which a C string would end at.
  keys_.emplace_back(std::string{'\0', static_cast<char>(scan)}, false);
}

void FakeConsole::Alt(uint8_t scan) {
  keys_.emplace_back(std::string{'\0', static_cast<char>(scan)}, true);
}

size_t FakeStream::Read(std::span<uint8_t> into) {
  size_t n = std::min(into.size(), inbound.size());
  std::memcpy(into.data(), inbound.data(), n);
  inbound.erase(0, n);
  return n;
}

size_t FakeStream::Write(std::span<const uint8_t> bytes) {
  if (!carrier) return 0;
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  sent += text;
  writes.push_back({clock ? clock->Elapsed() : 0, std::move(text)});
  return bytes.size();
}

FakePlatform::FakePlatform() {
  platform::VideoReset(video);
  auto stream = std::make_unique<FakeStream>();
  // The serial side takes ownership below; this pointer stays for the test's use.
  caller = stream.get();
  caller->clock = &system;
  serial.Attach(std::move(stream));
}

std::string FakePlatform::Row(int row) const {
  std::string text;
  // Two bytes per cell, character then attribute: row 2, column 3 is at 164, its attribute at 165.
  for (int c = 1; c <= 80; ++c) text.push_back(static_cast<char>(video.Bytes[(row - 1) * 160 + (c - 1) * 2]));
  return text;
}

uint8_t FakePlatform::AttrAt(int row, int col) const {
  return video.Bytes[(row - 1) * 160 + (col - 1) * 2 + 1];
}

}  // namespace fakes
