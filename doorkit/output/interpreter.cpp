// The state machine: plain bytes, ANSI sequences and ANSI music, taken in
// one loop over whatever part of the text is at hand. The AVATAR codes are
// in avatar.cpp.
#include "doorkit/output/interpreter.h"

#include <algorithm>
#include <array>

#include "doorkit/output/avatar.h"
#include "doorkit/output/local_screen_cells.h"

namespace doorkit {
namespace {

constexpr uint8_t Esc = 27;

void Normal(Interpreter& t) { t.Escape = EscapeState::Normal; }

// A missing or 0 count means 1.
int Count(int param) { return param == 0 ? 1 : param; }

void PlainByte(LocalScreen& s, Interpreter& t, uint8_t b) {
  switch (b) {
    // A terminal without AVATAR shows ^V and ^Y as the glyphs they are.
    case AvatarLead:
      if (t.AvatarEnabled) AvatarBegin(t);
      else LocalPutChar(s, b);
      break;
    case AvatarRepeat:
      if (t.AvatarEnabled) AvatarBeginRepeatChar(t);
      else LocalPutChar(s, b);
      break;
    case 12:  // form feed
      s.Attribute = 3;
      LocalClearWindow(s);
      break;
    case Esc:
      t.Escape = EscapeState::Escape;
      t.Avatar = AvatarState::None;
      break;
    case 13: LocalCarriageReturn(s); break;
    case 10: LocalLineFeed(s); break;
    case 8: LocalBackspace(s); break;
    case 9: LocalTab(s); break;
    default: LocalPutChar(s, b); break;
  }
}

constexpr std::array<int16_t, 11> AllOnes = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

void StartParams(EscapeParams& q) {
  q.ParamValue = 0;
  q.ParamCount = 0;
  q.ParamDigits = false;
  q.Params = AllOnes;  // one block copy, not eleven stores
}

// Attribute codes as data: which bits a code keeps, which it sets, and for
// the colour codes where the PC colour goes.
enum CodeKind : uint8_t { NoEffect, Reset, Bright, Blink, Reverse, Foreground, Background, KindCount };
constexpr std::array<CodeKind, CodeEffectCount> CodeKinds = [] {
  std::array<CodeKind, CodeEffectCount> kinds{};
  kinds[0] = Reset;
  kinds[1] = Bright;
  kinds[5] = Blink;
  kinds[7] = Reverse;
  for (int c = 30; c <= 37; ++c) kinds[c] = Foreground;
  for (int c = 40; c <= 47; ++c) kinds[c] = Background;
  return kinds;
}();
constexpr std::array<uint8_t, KindCount> KeptBits = {0xFF, 0x00, 0xFF, 0xFF, 0x88, 0xF8, 0x8F};
constexpr std::array<uint8_t, KindCount> SetBits = {0x00, 0x07, 0x08, 0x80, 0x00, 0x00, 0x00};
constexpr std::array<uint8_t, KindCount> ColourShift = {8, 8, 8, 8, 8, 0, 4};  // 8: no colour
constexpr std::array<uint8_t, KindCount> ColourBase = {0, 0, 0, 0, 0, 30, 40};

// Each code's effect for this screen's adapter and colour map, as masks
// (see CodeEffect), made again only when either has changed; reverse
// swaps foreground and background and keeps bright and blink.
const std::array<uint32_t, CodeEffectCount>& CodeEffects(Interpreter& t, bool mono) {
  if (!t.CodeEffectsMade || t.CodeEffectsMono != mono || t.CodeEffectsMap != t.AnsiToPc) {
    for (size_t code = 0; code < CodeEffectCount; ++code) {
      CodeKind kind = CodeKinds[code];
      if (mono && kind >= Foreground) kind = NoEffect;
      const uint32_t colour = (t.AnsiToPc[(code - ColourBase[kind]) & 7] << ColourShift[kind]) & 0xFF;
      t.CodeEffectList[code] = KeptBits[kind] | (SetBits[kind] | colour) << 8 | (kind == Reverse ? 0x77u : 0u) << 16;
    }
    t.CodeEffectsMade = true;
    t.CodeEffectsMono = mono;
    t.CodeEffectsMap = t.AnsiToPc;
  }
  return t.CodeEffectList;
}

// The attribute after code: (a & kept) | set | (a with its colours swapped
// & swap), without a branch on the code, which in real art changes with
// every run.
int AttributeAfter(int a, int code, const std::array<uint32_t, CodeEffectCount>& effects) {
  const uint32_t e = effects[static_cast<size_t>(std::min(code, static_cast<int>(CodeEffectCount) - 1))];
  const auto swapped = static_cast<uint32_t>(((a & 0x07) << 4) | ((a >> 4) & 0x07));
  return static_cast<int>((static_cast<uint32_t>(a) & e & 0xFF) | ((e >> 8) & 0xFF) | (swapped & (e >> 16)));
}

// The attribute after the stored codes in order, none meaning 0. Most
// sequences hold one to three codes, in no order that a branch could
// learn: those three are taken without a branch on how many there are.
int AttributesAfter(int a, const EscapeParams& q, const std::array<uint32_t, CodeEffectCount>& effects) {
  const int first = q.ParamCount == 0 ? 0 : q.Params[0];
  a = AttributeAfter(a, first, effects);
  for (int i = 1; i < q.ParamCount; ++i) a = AttributeAfter(a, q.Params[static_cast<size_t>(i)], effects);
  return a;
}

// ESC [ ... m: the cursor stays.
void SelectGraphicRendition(LocalScreen& s, Interpreter& t, EscapeParams& q) {
  s.Attribute = AttributesAfter(s.Attribute, q, CodeEffects(t, s.MonoAdapter));
  Normal(t);
}

// The parameters of an ANSI sequence, from where the text before left
// them: the digits and semicolons, and at the first other byte (a final, or
// a digit that would take the number past 199) the number in hand, for
// SequenceFinal. The rules of the parameters are all here. The state is
// kept in locals while the loop runs, where the compiler can keep it in
// registers (stores through the text's bytes could alias it).
const uint8_t* Parameters(EscapeParams& q, const uint8_t* p, const uint8_t* end) {
  int value = q.ParamValue;
  bool digits = q.ParamDigits;
  int count = q.ParamCount;
  // An empty parameter is not counted; past ten, digits run on unstored.
  auto store = [&] {
    if (count < 10 && digits) {
      q.Params[static_cast<size_t>(count++)] = static_cast<int16_t>(value);
      value = 0;
      digits = false;
    }
  };
  for (; p < end; ++p) {
    unsigned digit = static_cast<unsigned>(*p) - '0';
    if (digit <= 9 && value < 199) {
      value = value * 10 + static_cast<int>(digit);
      digits = true;
    } else if (*p == ';') {
      store();
    } else {
      store();  // every final either takes it or ends the sequence
      break;
    }
  }
  q.ParamValue = value;
  q.ParamDigits = digits;
  q.ParamCount = count;
  return p;
}

struct Window {
  int left, top, right, bottom;
};

// The cursor moves, kept in the window: false for a final that is not one.
bool MoveCursor(uint8_t final, int first, int second, Window w, int& row, int& col) {
  switch (final) {
    case 'H':
    case 'f':  // cursor position, window-relative
      row = std::min(Count(first) + w.top - 1, w.bottom);
      col = std::min(Count(second) + w.left - 1, w.right);
      return true;
    case 'A':  // cursor up
      row = std::max(row - Count(first), w.top);
      return true;
    case 'B':  // cursor down, no scrolling
      row = std::min(row + Count(first), w.bottom);
      return true;
    case 'C':  // cursor forward
      col = std::min(col + Count(first), w.right);
      return true;
    case 'D':  // cursor back
      col = std::max(col - Count(first), w.left);
      return true;
    default:
      return false;
  }
}

// The byte that ends an ANSI sequence.
void SequenceFinal(LocalScreen& s, Interpreter& t, EscapeParams& q, uint8_t b) {
  if (MoveCursor(b, q.Params[0], q.Params[1], {s.WindowLeft, s.WindowTop, s.WindowRight, s.WindowBottom}, s.CursorRow, s.CursorCol)) {
    Normal(t);
    LocalCellOffset(s);
    return;
  }
  switch (b) {
    case 'M':  // ANSI music
      t.Escape = EscapeState::Sequence;
      t.Music = MusicState::Started;
      return;
    case 's':
      s.SavedCol = s.CursorCol;
      s.SavedRow = s.CursorRow;
      break;
    case 'u':
      s.CursorCol = s.SavedCol;
      s.CursorRow = s.SavedRow;
      break;
    case 'J':  // every form clears the whole window
      LocalClearWindow(s);
      break;
    case 'K':  // every form clears to the end of the line
      LocalClearToEol(s);
      break;
    case 'm':  // the cursor stays
      SelectGraphicRendition(s, t, q);
      return;
    case 'n':  // device status: never answered
      break;
    default:  // not ours, or a number past 199: shown as text
      Normal(t);
      PlainByte(s, t, b);
      return;
  }
  Normal(t);
  LocalCellOffset(s);
}

// An ANSI sequence's parameters and final byte, as far as the text goes.
const uint8_t* SequenceRun(LocalScreen& s, Interpreter& t, EscapeParams& q, const uint8_t* p, const uint8_t* end) {
  p = Parameters(q, p, end);
  if (p == end) return p;
  SequenceFinal(s, t, q, *p);
  return p + 1;
}

void MusicByte(LocalScreen& s, Interpreter& t, uint8_t b) {
  if (t.Music == MusicState::Started) {
    if (b == 'F') {
      t.Music = MusicState::Playing;
    } else {
      t.Music = MusicState::None;
      Normal(t);
      PlainByte(s, t, b);
    }
  } else if (b == 14 || b == Esc) {  // end of the music text; an ESC also starts a sequence
    t.Music = MusicState::None;
    Normal(t);
    if (b == Esc) PlainByte(s, t, b);
  }
}

// Bytes that Normal state writes as they are: a run of them goes to the
// cells in one step.
constexpr std::array<bool, 256> GlyphTable() {
  std::array<bool, 256> glyph{};
  glyph.fill(true);
  for (uint8_t b : {uint8_t{8}, uint8_t{9}, uint8_t{10}, uint8_t{12}, uint8_t{13}, uint8_t{27}, AvatarLead, AvatarRepeat})
    glyph[b] = false;
  return glyph;
}
constexpr std::array<bool, 256> Glyphs = GlyphTable();

// Bytes while an AVATAR code or a music text is collected, and the byte
// after an ESC, one at a time.
void ByteStep(LocalScreen& s, Interpreter& t, uint8_t b) {
  if (t.Escape == EscapeState::Escape) {
    if (b == '[') {
      t.Escape = EscapeState::Sequence;
      StartParams(t.Ansi);
    } else {  // ESC x shows x
      Normal(t);
      PlainByte(s, t, b);
    }
  } else if (t.Music != MusicState::None) {
    MusicByte(s, t, b);
  } else if (t.Avatar == AvatarState::Command) {
    if (!AvatarCommandByte(s, t, b)) PlainByte(s, t, b);  // no command: shown as text
  } else {
    AvatarArgumentByte(s, t, b);
  }
}

// The common bytes of art in one loop, with the cursor, the attribute and
// the work done in locals (stores into the cells could alias the records):
// glyph runs inside the window, CR, LF above the bottom row, and whole
// colour and cursor-move sequences. It stops, with the records brought up
// to date, at the first byte that needs more (any other control, a wrap on
// the bottom row, a sequence of another kind or cut by the text's end),
// which the steps in NormalRun take from there.
const uint8_t* FastRun(LocalScreen& s, Interpreter& t, const uint8_t* p, const uint8_t* end) {
  // Walks hand on AVATAR codes a few bytes at a time: those leave at once.
  if (!Glyphs[*p] && *p != Esc && *p != '\r' && *p != '\n') return p;
  const int left = s.WindowLeft, top = s.WindowTop, right = s.WindowRight, bottom = s.WindowBottom;
  int col = s.CursorCol, row = s.CursorRow;
  if (s.InsertMode || col < left || col > right || row < top || row > bottom) return p;
  int attr = s.Attribute;
  int64_t work = 0;
  const std::array<uint32_t, CodeEffectCount>& effects = CodeEffects(t, s.MonoAdapter);
  bool sequence = false;  // a sequence taken ends any AVATAR code
  // The cursor's cells up to the window's right edge.
  auto at = [&] { return LocalCells(s, row, col, right - col + 1).Cells; };
  uint8_t* cell = at();
  while (p < end) {
    const uint8_t b = *p;
    if (b == Esc) {  // most often after a glyph run
      if (end - p < 2 || p[1] != '[') break;
      // The common shapes first: one to four numbers of one or two digits
      // each, then the final. Anything else goes to the general rules.
      int v[4] = {1, 1, 1, 1};
      int n = 0;
      const uint8_t* c = p + 2;
      for (;;) {
        if (end - c < 3) break;
        unsigned d = static_cast<unsigned>(c[0]) - '0';
        if (d > 9) break;
        const unsigned d2 = static_cast<unsigned>(c[1]) - '0';
        if (d2 <= 9) {
          d = d * 10 + d2;
          ++c;
        }
        v[n++] = static_cast<int>(d);
        ++c;
        if (*c != ';' || n == 4) break;
        ++c;
      }
      if (n > 0 && c < end) {
        const uint8_t f = *c;
        if (f == 'm') {
          for (int i = 0; i < n; ++i) attr = AttributeAfter(attr, v[i], effects);
          sequence = true;
          p = c + 1;
          continue;
        }
        if (MoveCursor(f, v[0], v[1], {left, top, right, bottom}, row, col)) {
          sequence = true;
          cell = at();
          p = c + 1;
          continue;
        }
      }
      EscapeParams q;
      StartParams(q);
      const uint8_t* final = Parameters(q, p + 2, end);
      if (final == end) break;
      if (*final == 'm') {  // most sequences in art
        attr = AttributesAfter(attr, q, effects);
      } else if (!MoveCursor(*final, q.Params[0], q.Params[1], {left, top, right, bottom}, row, col)) {
        break;  // the steps take the sequence whole
      }
      sequence = true;
      cell = at();
      p = final + 1;
    } else if (Glyphs[b]) {
      // Up to the cell before the right edge in one go; the edge cell wraps.
      const size_t room = std::min(static_cast<size_t>(end - p), static_cast<size_t>(right - col));
      const size_t n = LocalGlyphCells(cell, p, room, static_cast<uint8_t>(attr), Glyphs);
      p += n;
      col += static_cast<int>(n);
      cell += n * 2;
      work += static_cast<int64_t>(n);
      if (p == end || !Glyphs[*p]) continue;
      if (row == bottom) break;  // the wrap scrolls
      cell[0] = *p++;
      cell[1] = static_cast<uint8_t>(attr);
      work += 1;
      col = left;
      row += 1;
      cell = at();
    } else if (b == '\r') {
      col = left;
      cell = at();
      ++p;
    } else if (b == '\n' && row < bottom) {
      row += 1;
      cell = at();
      ++p;
    } else {
      break;
    }
  }
  if (sequence) t.Avatar = AvatarState::None;
  s.CursorCol = col;
  s.CursorRow = row;
  LocalCellOffset(s);
  s.Attribute = attr;
  s.Work += work;
  return p;
}

// Normal bytes: runs of glyphs, line ends and whole ANSI sequences in tight
// loops, the rest one at a time; returns where the state left Normal or the
// text ended.
const uint8_t* NormalRun(LocalScreen& s, Interpreter& t, const uint8_t* p, const uint8_t* end) {
  while (p < end) {
    // Walks hand on a few bytes at a time: those skip the fast loop's set-up.
    if (end - p >= 16) p = FastRun(s, t, p, end);
    if (p == end) break;
    uint8_t b = *p;
    if (Glyphs[b]) {
      p += LocalPutRun(s, std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p)), Glyphs);
      continue;
    }
    ++p;
    if (b == '\r') {  // line ends, as common as sequences in art
      LocalCarriageReturn(s);
    } else if (b == '\n') {
      p += LocalLineFeedRun(s, std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p)), Glyphs);
    } else if (b == Esc && p < end && *p == '[') {
      // The parameters are read into locals; only a sequence that the
      // text cuts short leaves them in the record, for the next text.
      t.Avatar = AvatarState::None;
      EscapeParams q;
      StartParams(q);
      p = Parameters(q, p + 1, end);
      if (p == end) {
        t.Escape = EscapeState::Sequence;
        t.Ansi = q;
        return p;
      }
      SequenceFinal(s, t, q, *p++);
      if (t.Escape != EscapeState::Normal) return p;
    } else {
      PlainByte(s, t, b);
      if (t.Escape != EscapeState::Normal) return p;
    }
  }
  return p;
}

// The one loop of the machine, over any part of a text, down to one byte.
// Every byte is a unit of work. Text bytes add to the budget, after each
// step: every byte of a run costs less than it adds, so a run's bytes are
// reckoned together, and the bytes that may cost more (the AVATAR and
// music bytes) are each a step of their own, whose walks may spend what the
// byte itself adds.
void Interpret(LocalScreen& s, Interpreter& t, const uint8_t* p, const uint8_t* end, bool text) {
  while (p < end) {
    const uint8_t* from = p;
    if (t.Escape == EscapeState::Normal) {
      p = NormalRun(s, t, p, end);
    } else if (t.Escape == EscapeState::Sequence && t.Music == MusicState::None &&
               t.Avatar == AvatarState::None) {
      p = SequenceRun(s, t, t.Ansi, p, end);
    } else {
      if (text) t.WorkLimit += WorkPerByte;
      ByteStep(s, t, *p++);
      from = p;  // its budget added already
      s.Work += 1;
    }
    s.Work += p - from;
    if (text) t.WorkLimit = std::min(t.WorkLimit + WorkPerByte * (p - from), s.Work + WorkKept);
  }
}

}  // namespace

void InterpreterReset(Interpreter& term) {
  term.Escape = EscapeState::Normal;
  term.Music = MusicState::None;
  term.Avatar = AvatarState::None;
}

void LocalInterpret(LocalScreen& s, Interpreter& term, uint8_t b) { Interpret(s, term, &b, &b + 1, true); }

void InterpretWalked(LocalScreen& s, Interpreter& term, const uint8_t* p, const uint8_t* end) {
  Interpret(s, term, p, end, false);
}

void LocalWrite(LocalScreen& s, Interpreter& term, std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  Interpret(s, term, p, p + text.size(), true);
  LocalPlaceCursor(s);
}

}  // namespace doorkit
