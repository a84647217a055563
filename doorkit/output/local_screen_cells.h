#pragma once
// Writing a run of glyphs into one row of cells, shared by the screen's
// own run writer and the interpreter's fast loop. Kit-internal: inline so
// that the loops calling it keep their state in registers.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace doorkit {

// How many of the first `room` bytes of text come before the first byte
// below 0x20 (every byte from 0x20 up is a glyph), found 16 or 8 bytes at
// a time.
inline size_t LocalPlainBytes(const uint8_t* text, size_t room) {
  size_t at = 0;
#if defined(__SSE2__)
  const __m128i controls = _mm_set1_epi8(0x1F);
  for (; room - at >= 16; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const auto low = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, controls), bytes)));
    if (low != 0) return at + static_cast<size_t>(std::countr_zero(low));
  }
#else
  if constexpr (std::endian::native == std::endian::little) {
    for (; room - at >= 8; at += 8) {
      uint64_t bytes;
      std::memcpy(&bytes, text + at, sizeof bytes);
      const uint64_t below = (bytes - 0x2020202020202020ull) & ~bytes & 0x8080808080808080ull;
      if (below != 0) return at + static_cast<size_t>(std::countr_zero(below)) / 8;
    }
  }
#endif
  while (at < room && text[at] >= 0x20) ++at;
  return at;
}

// Writes the leading bytes of text that glyph admits, at most `room` of
// them, as cells in `attr` from `cell`; returns how many. The cells past
// the run keep what they held. Every byte the glyph table turns away is
// below 0x20, so bytes of 0x20 and above are glyphs without a look-up, and
// runs in real art are short and of every length, so the cells are merged
// without a branch on the run's length: sixteen at a time where
// `readable` bytes of text and `writable` cells from `cell` (both at least
// `room`; the cells past the row are written back as they were) leave room
// for sixteen, else eight while eight cells are left.
inline size_t LocalGlyphCells(uint8_t* cell, const uint8_t* text, size_t room, uint8_t attr,
                              const std::array<bool, 256>& glyph, size_t readable = 0, size_t writable = 0) {
  size_t at = 0;
  // The glyphs below 0x20 the wide steps stop at, one at a time.
  auto rest = [&] {
    for (; at < room && glyph[text[at]]; ++at) {
      cell[at * 2] = text[at];
      cell[at * 2 + 1] = attr;
    }
    return at;
  };
#if defined(__SSE2__)
  // 16 bytes that keep the cells' old bytes from 2 * count on.
  alignas(16) static constexpr uint8_t KeepOld[32] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                                      0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
  const __m128i controls = _mm_set1_epi8(0x1F);
  auto merge = [&](uint8_t* to, __m128i cells, size_t count) {
    const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(KeepOld + 16 - count * 2));
    auto* where = reinterpret_cast<__m128i*>(to);
    _mm_storeu_si128(where, _mm_or_si128(_mm_andnot_si128(keep, cells), _mm_and_si128(keep, _mm_loadu_si128(where))));
  };
  while (readable - at >= 16 && writable - at >= 16 && at < room) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, controls), bytes);
    size_t count = static_cast<size_t>(std::countr_zero(static_cast<unsigned>(_mm_movemask_epi8(low)) | 0x10000u));
    count = count < room - at ? count : room - at;
    merge(cell + at * 2, _mm_unpacklo_epi8(bytes, attrs), count < 8 ? count : 8);
    merge(cell + at * 2 + 16, _mm_unpackhi_epi8(bytes, attrs), count > 8 ? count - 8 : 0);
    at += count;
    if (count < 16) return rest();
  }
  while (room - at >= 8) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + at));
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, controls), bytes);
    const auto count = static_cast<size_t>(std::countr_zero((static_cast<unsigned>(_mm_movemask_epi8(low)) & 0xFFu) | 0x100u));
    merge(cell + at * 2, _mm_unpacklo_epi8(bytes, attrs), count);
    at += count;
    if (count < 8) break;
  }
#else
  (void)readable;
  (void)writable;
  if constexpr (std::endian::native == std::endian::little) {
    auto spread = [](uint64_t v) {
      v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
      return (v | (v << 8)) & 0x00FF00FF00FF00FFull;
    };
    const uint64_t attrs = attr * 0x0100010001000100ull;
    while (room - at >= 8) {
      uint64_t bytes;
      std::memcpy(&bytes, text + at, sizeof bytes);
      uint64_t below = (bytes - 0x2020202020202020ull) & ~bytes & 0x8080808080808080ull;
      const size_t count = below == 0 ? 8 : static_cast<size_t>(std::countr_zero(below)) / 8;
      uint64_t cells[2] = {spread(bytes & 0xFFFFFFFFu) | attrs, spread(bytes >> 32) | attrs};
      uint64_t old[2];
      std::memcpy(old, cell + at * 2, sizeof old);
      const size_t bits = count * 16;  // 0 to 128
      const uint64_t lowMask = bits >= 64 ? ~0ull : (1ull << (bits & 63)) - 1;
      const uint64_t highMask = bits >= 128 ? ~0ull : bits <= 64 ? 0 : (1ull << ((bits - 64) & 63)) - 1;
      cells[0] = (cells[0] & lowMask) | (old[0] & ~lowMask);
      cells[1] = (cells[1] & highMask) | (old[1] & ~highMask);
      std::memcpy(cell + at * 2, cells, sizeof cells);
      at += count;
      if (count < 8) break;
    }
  }
#endif
  return rest();
}

}  // namespace doorkit
