// The door's output path for a CP437 caller and for a UTF-8 caller: bytes
// per second through DoorSend (the caller's copy, the local interpreter and
// the status tick) of BBS art with line and block characters, into a stream
// that takes everything at once, and the allocations the sends make.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "doorkit/classic.h"
#include "doorkit/output/output_parts_internal.h"
#include "doorkit/zediraz2.h"
#include "doors/test_call.h"
#include "platform/linux_platform.h"

namespace {

std::atomic<long> allocations{0};

constexpr size_t ChunkBytes = 4096;
constexpr size_t StreamBytes = 32 << 20;

class Sink final : public platform::Stream {
 public:
  int PollFd() const override { return -1; }
  size_t Read(std::span<uint8_t>) override { return 0; }
  size_t Write(std::span<const uint8_t> bytes) override {
    written += bytes.size();
    return bytes.size();
  }
  bool WaitWritable(int) override { return true; }
  bool CarrierLost() override { return false; }
  void SetDtr(bool) override {}
  void Release() override {}
  void Reacquire() override {}
  size_t written = 0;
};

// A 4 KiB chunk of art: boxes and shades in colours, some text, cursor moves.
std::string ArtChunk() {
  std::string art;
  int row = 0;
  while (art.size() < ChunkBytes) {
    art += "\x1B[" + std::to_string(row % 24 + 1) + ";1H\x1B[1;3" + std::to_string(row % 8) + "m\xBA";
    art += std::string(20, '\xCD') + "\x1B[0;44m\xB0\xB1\xB2\xDB\xDB\xB2\xB1\xB0\x1B[0m Box of the month \xC4\xC4";
    art += std::string(12, '\xDC') + "\x1B[5C\xBA\r\n";
    ++row;
  }
  art.resize(ChunkBytes);
  return art;
}

void Run(const char* name, doorkit::CallerEncoding encoding, const std::string& chunk) {
  platform::LinuxPlatform os(false);
  auto sink = std::make_unique<Sink>();
  Sink& out = *sink;
  os.Serial().Attach(std::move(sink));
  doorkit::Door door(os.Get());
  OutputOf(door).Emulation.Encoding = encoding;
  int16_t portMode = 1, flowControl = 0, irqLine = 0;
  doorkit::DoorOpen(door, testdoor::TestDoorCall(), portMode, flowControl, irqLine);
  for (int i = 0; i < 16; ++i) doorkit::DoorSend(door, chunk);  // the buffers reach their size
  long before = allocations.load();
  auto start = std::chrono::steady_clock::now();
  size_t sends = StreamBytes / ChunkBytes;
  for (size_t i = 0; i < sends; ++i) doorkit::DoorSend(door, chunk);
  doorkit::DoorFlush(door);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long made = allocations.load() - before;
  std::printf("%s: %.1f MB/s through DoorSend, %.2f caller bytes a byte, %ld allocations in %zu sends of %zu bytes\n",
              name, static_cast<double>(StreamBytes) / seconds / 1e6,
              static_cast<double>(out.written) / static_cast<double>((sends + 16) * ChunkBytes), made, sends,
              ChunkBytes);
}

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main() {
  const std::string chunk = ArtChunk();
  Run("send-cp437", doorkit::CallerEncoding::Cp437, chunk);
  Run("send-utf8", doorkit::CallerEncoding::Utf8, chunk);
  return 0;
}
