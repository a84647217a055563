// Bytes per second through LocalWrite into the video array, against the
// floor (the least any screen can do: a byte at a time through a 256-entry
// table into 80 x 25 cells) and an 80 x 25 libvterm screen fed the same
// bytes in 4 KiB chunks.
//
//   bench-interpreter            generated BBS-art (drawn in place and
//                                scrolling as board art does) and
//                                plain-text streams, and the slowest of the
//                                hostile streams
//   bench-interpreter FILE...    the files' bytes, concatenated
#include <vterm.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/output/interpreter.h"
#include "doorkit/output/local_screen.h"
#include "platform/video.h"

namespace {

constexpr size_t StreamBytes = 16 << 20;
constexpr size_t ChunkBytes = 4096;
constexpr int Rounds = 5;

// Draws from a fixed-seed generator, the same on every platform.
class Draw {
 public:
  explicit Draw(uint32_t seed) : gen_(seed) {}
  int Below(int n) { return static_cast<int>(gen_() % static_cast<uint32_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  bool OneIn(int n) { return Below(n) == 0; }

 private:
  std::mt19937 gen_;
};

struct ArtStream {
  std::string bytes;
  size_t escapeBytes = 0;
};

void AddEscape(ArtStream& art, const std::string& seq) {
  art.bytes += seq;
  art.escapeBytes += seq.size();
}

int ColourCode(Draw& draw) {
  static constexpr int Plain[] = {0, 1, 5};
  int pick = draw.Below(19);
  if (pick < 3) return Plain[pick];
  return pick < 11 ? 30 + pick - 3 : 40 + pick - 11;
}

// Rows of short runs of block and line characters, letters and blanks,
// most after a colour change, some skipped over with a forward move, and a
// cursor position every few rows.
ArtStream GenerateArt(size_t size) {
  static constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz    ";
  Draw draw(0x5C4A7);
  ArtStream art;
  art.bytes.reserve(size + 256);
  int row = 0;
  while (art.bytes.size() < size) {
    if (++row % 4 == 0)
      AddEscape(art, "\x1B[" + std::to_string(draw.Between(1, 24)) + ";" + std::to_string(draw.Between(1, 3)) + "H");
    int col = 1;
    for (;;) {
      int run = draw.Between(1, 6);
      if (col + run > 79) break;
      if (draw.OneIn(8)) {
        AddEscape(art, "\x1B[" + std::to_string(run) + "C");
        col += run;
        continue;
      }
      if (!draw.OneIn(3)) {
        std::string seq = "\x1B[" + std::to_string(ColourCode(draw));
        for (int extra = draw.Below(3); extra > 0; --extra) seq += ";" + std::to_string(ColourCode(draw));
        AddEscape(art, seq + "m");
      }
      for (int i = 0; i < run; ++i) {
        if (draw.Below(3) < 2)
          art.bytes.push_back(static_cast<char>(draw.Between(0xB0, 0xDF)));
        else
          art.bytes.push_back(Letters[static_cast<size_t>(draw.Below(static_cast<int>(Letters.size())))]);
      }
      col += run;
    }
    art.bytes += "\r\n";
  }
  return art;
}

// Art as boards send it: rows drawn top to bottom and scrolled up line by
// line, so that most line feeds fall on the bottom row between sequences;
// a colour change before most runs of blocks, shades and letters, a forward
// move now and then, and some rows filled to the last column, which wrap.
ArtStream GenerateScrollingArt(size_t size) {
  static constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz    ";
  Draw draw(0x7E11);
  ArtStream art;
  art.bytes.reserve(size + 256);
  while (art.bytes.size() < size) {
    const bool full = draw.OneIn(4);
    const int width = full ? 80 : draw.Between(20, 79);
    int col = 0;
    while (col < width) {
      int run = std::min(draw.Between(1, 12), width - col);
      if (draw.OneIn(10)) {
        AddEscape(art, "\x1B[" + std::to_string(run) + "C");
        col += run;
        continue;
      }
      if (draw.Below(4) < 3) {
        std::string seq = "\x1B[" + std::to_string(ColourCode(draw));
        for (int extra = draw.Below(2); extra > 0; --extra) seq += ";" + std::to_string(ColourCode(draw));
        AddEscape(art, seq + "m");
      }
      const int shade = draw.Between(0xB0, 0xDF);
      for (int i = 0; i < run; ++i) {
        if (draw.Below(4) < 3)
          art.bytes.push_back(static_cast<char>(draw.OneIn(3) ? draw.Between(0xB0, 0xDF) : shade));
        else
          art.bytes.push_back(Letters[static_cast<size_t>(draw.Below(static_cast<int>(Letters.size())))]);
      }
      col += run;
    }
    if (!full) art.bytes += "\r\n";  // a full row has wrapped already
    if (draw.OneIn(40)) AddEscape(art, "\x1B[0m");
  }
  return art;
}

std::string GeneratePlain(size_t size) {
  Draw draw(0x9A1B);
  std::string text;
  text.reserve(size + 128);
  while (text.size() < size) {
    for (int n = draw.Between(20, 79); n > 0; --n) text.push_back(static_cast<char>(draw.Between(0x20, 0x7E)));
    text += "\r\n";
  }
  return text;
}

using Clock = std::chrono::steady_clock;

// Megabytes (10^6 bytes) a second for one pass of fn over bytes.
template <typename Fn>
double MegabytesPerSecond(const std::string& bytes, Fn fn) {
  auto start = Clock::now();
  fn(bytes);
  std::chrono::duration<double> took = Clock::now() - start;
  return static_cast<double>(bytes.size()) / took.count() / 1e6;
}

void Ours(const std::string& text, size_t chunk) {
  platform::VideoMemory video;
  platform::VideoReset(video);
  doorkit::LocalScreen screen;
  screen.Video = &video;
  doorkit::Interpreter term;
  doorkit::LocalScreenInit(screen, term, 25);
  std::string_view all(text);
  for (size_t at = 0; at < all.size(); at += chunk) doorkit::LocalWrite(screen, term, all.substr(at, chunk));
  if (video.Bytes[0] == 0xFF && video.Bytes[1] == 0xFF) std::puts("");  // keeps the work
}

// The floor: each byte through a 256-entry table into an 80 x 25 cell
// array; CR and LF move the cursor (no scrolling), an ESC is skipped to its
// sequence's final byte.
void Floor(const std::string& text) {
  enum : uint8_t { Glyph, Cr, Lf, Escape, Final };
  // The kinds of a byte in text and, offset by 256, inside a sequence.
  static const std::array<uint8_t, 512> kinds = [] {
    std::array<uint8_t, 512> k{};
    k['\r'] = Cr;
    k['\n'] = Lf;
    k[0x1B] = Escape;
    for (int b = 0x40; b <= 0x7E; ++b) k[256 + static_cast<size_t>(b)] = Final;
    return k;
  }();
  static std::array<uint8_t, platform::VideoBytes> cells;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const auto* end = p + text.size();
  int row = 0, col = 0;
  while (p < end) {
    const uint8_t b = *p++;
    const uint8_t kind = kinds[b];
    if (kind == Glyph) [[likely]] {
      uint8_t* cell = &cells[static_cast<size_t>((row * platform::VideoCols + col) * 2)];
      cell[0] = b;
      cell[1] = 7;
      if (++col == platform::VideoCols) {
        col = 0;
        row = std::min(row + 1, platform::VideoRows - 1);
      }
    } else if (kind == Cr) {
      col = 0;
    } else if (kind == Lf) {
      row = std::min(row + 1, platform::VideoRows - 1);
    } else {
      if (p < end && *p == '[') ++p;
      while (p < end && kinds[256 + *p++] != Final) {
      }
    }
  }
  if (cells[0] == 0xFF && cells[1] == 0xFF) std::puts("");  // keeps the work
}

void Libvterm(const std::string& text) {
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  for (size_t at = 0; at < text.size(); at += ChunkBytes)
    vterm_input_write(vt, text.data() + at, std::min(ChunkBytes, text.size() - at));
  vterm_free(vt);
}

void Report(const char* name, const std::string& bytes) {
  // Passes alternate, so that a busy machine slows both alike; the best
  // pass of each counts.
  double ours = 0, floor = 0, theirs = 0;
  for (int round = 0; round < Rounds; ++round) {
    ours = std::max(ours, MegabytesPerSecond(bytes, [](const std::string& text) { Ours(text, ChunkBytes); }));
    floor = std::max(floor, MegabytesPerSecond(bytes, Floor));
    theirs = std::max(theirs, MegabytesPerSecond(bytes, Libvterm));
  }
  std::printf("interpreter-%s: %.1f MB/s, floor %.1f MB/s (%.2f of it), libvterm %.1f MB/s, ratio %.2f\n", name, ours,
              floor, ours / floor, theirs, ours / theirs);
  std::fflush(stdout);
}

// Streams that make the interpreter work hardest for each byte: repeat
// patterns that nest walks of costly codes, and codes that walks cannot
// help with. Each is timed alone, in 4 KiB texts or a byte a text
// (BENCH_EACH=1 in the environment prints each one's figure).
struct Hostile {
  const char* name;
  std::string unit;
  size_t chunk;
};

const Hostile HostileStreams[] = {
    {"typed clear-to-end-of-line walks, a byte a text", "\x16\x19\x0a\x16\x19\x06\x16\x19\x02\x16\x07\xff\x80\xff", 1},
    {"clear-to-end-of-line walks", "\x16\x19\x0a\x16\x19\x06\x16\x19\x02\x16\x07\xff\x80\xff", ChunkBytes},
    {"cursor-move walks", "\x16\x19\x0a\x16\x19\x06\x16\x19\x02\x16\x03\xff\x80\xff", ChunkBytes},
    {"colour-sequence walks", "\x16\x19\x0c\x16\x19\x08\x1b[1;31m\xff\x1b[0m\xff", ChunkBytes},
    {"backspace walks nested in a pattern's last ^V", "\x16\x19\x05\x19\x01\x08\xff\x16\xff", ChunkBytes},
    {"form-feed walks", "\x16\x19\x05\x16\x19\x01\f\xff\xff", ChunkBytes},
    {"front-rewriting walks", "\x16\x19\x07\x16\x19\x03\x16\x19\x03\x16\x01", ChunkBytes},
    {"scrolling repeats at the bottom corner", "\x16\x08\x19\x50\x19x\xff", ChunkBytes},
    {"line feeds at the bottom", "\n", ChunkBytes},
};

// The slowest of the hostile streams, in kilobytes (10^3 bytes) a second.
void ReportWorst() {
  double worst = 0;
  const char* which = "";
  for (const Hostile& h : HostileStreams) {
    std::string text;
    while (text.size() < (64 << 10)) text += h.unit;
    double best = 0;
    for (int round = 0; round < 3; ++round)
      best = std::max(best, 1e6 * MegabytesPerSecond(text, [&](const std::string& bytes) { Ours(bytes, h.chunk); }));
    if (std::getenv("BENCH_EACH")) std::printf("  %s: %.0f KB/s\n", h.name, best / 1e3);
    if (worst == 0 || best < worst) {
      worst = best;
      which = h.name;
    }
  }
  std::printf("interpreter-worst: %.0f KB/s (%s)\n", worst / 1e3, which);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::string bytes;
    for (int i = 1; i < argc; ++i) {
      std::ifstream in(argv[i], std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "bench-interpreter: cannot read %s\n", argv[i]);
        return 1;
      }
      bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (bytes.empty()) {
      std::fprintf(stderr, "bench-interpreter: no bytes to time\n");
      return 1;
    }
    // Small files are repeated to a stream long enough to time.
    std::string stream;
    while (stream.size() < StreamBytes) stream += bytes;
    std::printf("files: %zu bytes, timed as %zu\n", bytes.size(), stream.size());
    Report("files", stream);
    return 0;
  }
  ArtStream art = GenerateArt(StreamBytes);
  std::string plain = GeneratePlain(StreamBytes);
  std::printf("ansi stream: %zu bytes, %.1f %% inside escape sequences\n", art.bytes.size(),
              100.0 * static_cast<double>(art.escapeBytes) / static_cast<double>(art.bytes.size()));
  Report("ansi", art.bytes);
  ArtStream scrolling = GenerateScrollingArt(StreamBytes);
  std::printf("scrolling ansi stream: %zu bytes, %.1f %% inside escape sequences\n", scrolling.bytes.size(),
              100.0 * static_cast<double>(scrolling.escapeBytes) / static_cast<double>(scrolling.bytes.size()));
  Report("scrolling-ansi", scrolling.bytes);
  Report("plain", plain);
  ReportWorst();
  return 0;
}
