// The JAM reader over any bytes: the input is cut into the three files of
// an area (the first two bytes of each of two little-endian lengths say
// where), every message is read and the new lines taken.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "doorkit/echo/echo_exchange.h"
#include "doorkit/echo/echo_lines_internal.h"

namespace {

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

std::string ScratchBase() {
  static std::string base = [] {
    char templ[] = "/tmp/fuzz-jam-XXXXXX";
    if (!mkdtemp(templ)) abort();
    return std::string(templ) + "/area";
  }();
  return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  size_t jhr = (data[0] | data[1] << 8) % (size - 3), rest = size - 4 - jhr;
  size_t jdx = rest ? (data[2] | data[3] << 8) % (rest + 1) : 0;
  const std::string base = ScratchBase();
  const uint8_t* at = data + 4;
  WriteFile(base + ".jhr", at, jhr);
  WriteFile(base + ".jdx", at + jhr, jdx);
  WriteFile(base + ".jdt", at + jhr + jdx, rest - jdx);
  doorkit::JamArea area(base, doorkit::JamArea::Use::Read);
  for (uint32_t i = 0; i < area.Count() && i < 64; ++i) {
    doorkit::JamRead read = area.Read(area.First() + i);
    if (read.Is == doorkit::JamRead::Kind::Message)
      if (auto line = doorkit::LineFromMessage(read.Message)) doorkit::EchoWallLine(*line, 79);
  }
  doorkit::TakeNewLines(base, {}, {1, 2, 3, 0}, 17);
  return 0;
}
