// Feeds arbitrary bytes to LocalWrite in a random window and checks, after
// every text, that the cursor is inside the window, that CellOffset matches
// it, and that no cell on a row outside the window changed.
//
// Input: six header bytes (window left, right, top, bottom, the door's row
// count, flags: bit 0 AVATAR on, bit 1 monochrome), then texts, each a
// length byte and that many bytes.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string_view>

#include "doorkit/output/interpreter.h"
#include "doorkit/output/local_screen.h"
#include "platform/video.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void Check(const doorkit::LocalScreen& s, const platform::VideoMemory& video,
           const std::array<uint8_t, platform::VideoBytes>& before) {
  if (s.CursorCol < s.WindowLeft || s.CursorCol > s.WindowRight || s.CursorRow < s.WindowTop ||
      s.CursorRow > s.WindowBottom)
    Fail("cursor outside the window");
  if (s.CellOffset != (s.CursorRow - 1) * 160 + (s.CursorCol - 1) * 2) Fail("CellOffset off the cursor");
  if (video.CursorRow != s.CursorRow || video.CursorCol != s.CursorCol) Fail("hardware cursor not placed");
  for (int row = 1; row <= platform::VideoRows; ++row) {
    if (row >= s.WindowTop && row <= s.WindowBottom) continue;
    for (int i = (row - 1) * 160; i < row * 160; ++i)
      if (video.Bytes[i] != before[i]) Fail("cell outside the window's rows changed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  platform::VideoMemory video;
  for (size_t i = 0; i < video.Bytes.size(); ++i) video.Bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  doorkit::LocalScreen s;
  s.Video = &video;
  doorkit::Interpreter term;
  int left = 1 + data[0] % 80;
  int right = left + data[1] % (81 - left);
  int top = 1 + data[2] % 25;
  int bottom = top + data[3] % (26 - top);
  doorkit::LocalScreenInit(s, term, 1 + data[4] % 25);
  doorkit::LocalSetWindow(s, left, top, right, bottom);
  term.AvatarEnabled = (data[5] & 1) != 0;
  s.MonoAdapter = (data[5] & 2) != 0;
  const auto before = video.Bytes;

  size_t at = 6;
  while (at < size) {
    size_t n = data[at++];
    if (n > size - at) n = size - at;
    doorkit::LocalWrite(s, term, std::string_view(reinterpret_cast<const char*>(data + at), n));
    at += n;
    Check(s, video, before);
  }
  return 0;
}
