// Feeds arbitrary bytes to LocalWrite in a random window and checks, after
// every text, that the cursor is inside the window, that CellOffset matches
// it, that no cell on a row outside the window changed, and that a second
// screen fed the same bytes one at a time through LocalInterpret looks the
// same and has done the same work, and that the work stays within the
// budget that the bytes bring.
//
// Input: six header bytes (window left, right, top, bottom, the door's row
// count, flags: bit 0 AVATAR on, bit 1 monochrome), then texts, each a
// length byte and that many bytes.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string_view>
#include <utility>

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
  platform::VideoMemory slowVideo = video;
  doorkit::LocalScreen s, slow;
  s.Video = &video;
  slow.Video = &slowVideo;
  doorkit::Interpreter term, slowTerm;
  int left = 1 + data[0] % 80;
  int right = left + data[1] % (81 - left);
  int top = 1 + data[2] % 25;
  int bottom = top + data[3] % (26 - top);
  for (auto [screen, interp] : {std::pair{&s, &term}, std::pair{&slow, &slowTerm}}) {
    doorkit::LocalScreenInit(*screen, *interp, 1 + data[4] % 25);
    doorkit::LocalSetWindow(*screen, left, top, right, bottom);
    interp->AvatarEnabled = (data[5] & 1) != 0;
    screen->MonoAdapter = (data[5] & 2) != 0;
  }
  const auto before = video.Bytes;

  size_t at = 6;
  while (at < size) {
    size_t n = data[at++];
    if (n > size - at) n = size - at;
    doorkit::LocalWrite(s, term, std::string_view(reinterpret_cast<const char*>(data + at), n));
    for (size_t i = 0; i < n; ++i) doorkit::LocalInterpret(slow, slowTerm, data[at + i]);
    doorkit::LocalPlaceCursor(slow);
    at += n;
    Check(s, video, before);
    if (video.Bytes != slowVideo.Bytes || s.CursorRow != slow.CursorRow || s.CursorCol != slow.CursorCol ||
        s.Attribute != slow.Attribute || term.State != slowTerm.State || s.Work != slow.Work ||
        term.WalkBudget != slowTerm.WalkBudget)
      Fail("LocalWrite differs from byte-by-byte interpretation");
    // Work bounded by input: the dearest steps and the walks' rate a byte,
    // the walks' first carry, and one step past their budget.
    if (s.Work > (doorkit::StepWorkPerByte + doorkit::WalkPerByte) * static_cast<int64_t>(at) + doorkit::WalkKept +
                     doorkit::DearestStep)
      Fail("work beyond the budget of the input");
  }
  return 0;
}
