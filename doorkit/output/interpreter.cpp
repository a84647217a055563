// The byte state machine: plain bytes, ANSI sequences and ANSI music. The
// AVATAR codes are in avatar.cpp.
#include "doorkit/output/interpreter.h"

#include <algorithm>
#include <array>

#include "doorkit/output/avatar.h"

namespace doorkit {
namespace {

constexpr uint8_t Esc = 27;

void Normal(Interpreter& t) { t.Escape = EscapeState::Normal; }

// A missing or 0 count means 1.
int Count(int param) { return param == 0 ? 1 : param; }

void PlainByte(LocalScreen& s, Interpreter& t, uint8_t b) {
  switch (b) {
    case AvatarLead:
      if (t.AvatarEnabled) AvatarBegin(t);
      break;
    case AvatarRepeat:
      if (t.AvatarEnabled) AvatarBeginRepeatChar(t);
      break;
    case 12:  // form feed
      ChargeWalk(t, WindowCells(s));
      s.Attribute = 3;
      LocalClearWindow(s);
      break;
    case Esc:
      t.Escape = EscapeState::Escape;
      t.Avatar = AvatarState::None;
      break;
    case 13: LocalCarriageReturn(s); break;
    case 10:
      if (s.CursorRow == s.WindowBottom) ChargeWalk(t, WindowCells(s));  // it scrolls
      LocalLineFeed(s);
      break;
    case 8: LocalBackspace(s); break;
    case 9: LocalTab(s); break;
    default:
      // The last cell of the window scrolls it. (Tested with >=: a single
      // wide compare of the pair would stall on the cursor just stored.)
      if (s.CursorCol >= s.WindowRight && s.CursorRow >= s.WindowBottom) ChargeWalk(t, WindowCells(s));
      LocalPutChar(s, b);
      break;
  }
}

constexpr std::array<int16_t, 11> AllOnes = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

void StartSequence(Interpreter& t) {
  t.Escape = EscapeState::Sequence;
  t.ParamValue = 0;
  t.ParamCount = 0;
  t.ParamDigits = false;
  t.Params = AllOnes;  // one block copy, not eleven stores
}

// An empty parameter is not counted; past ten, digits run on unstored.
void StoreParam(Interpreter& t) {
  if (t.ParamCount < 10 && t.ParamDigits) {
    t.Params[t.ParamCount++] = static_cast<int16_t>(t.ParamValue);
    t.ParamValue = 0;
    t.ParamDigits = false;
  }
}

// Attribute codes as data: which bits a code keeps, which it sets, and for
// the colour codes where the PC colour goes. Read without branching on the
// code, which in real art changes with every run.
enum CodeKind : uint8_t { NoEffect, Reset, Bright, Blink, Reverse, Foreground, Background, KindCount };
constexpr std::array<CodeKind, 49> CodeKinds = [] {
  std::array<CodeKind, 49> kinds{};
  kinds[0] = Reset;
  kinds[1] = Bright;
  kinds[5] = Blink;
  kinds[7] = Reverse;
  for (int c = 30; c <= 37; ++c) kinds[c] = Foreground;
  for (int c = 40; c <= 47; ++c) kinds[c] = Background;
  return kinds;
}();
constexpr std::array<uint8_t, KindCount> KeptBits = {0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xF8, 0x8F};
constexpr std::array<uint8_t, KindCount> SetBits = {0x00, 0x07, 0x08, 0x80, 0x00, 0x00, 0x00};
constexpr std::array<uint8_t, KindCount> ColourShift = {8, 8, 8, 8, 8, 0, 4};  // 8: no colour

int AttributeAfter(int a, int code, bool mono, const std::array<uint8_t, 8>& ansiToPc) {
  CodeKind kind = CodeKinds[static_cast<size_t>(std::min(code, 48))];
  if (kind == Reverse)  // foreground and background swap, bright and blink stay
    return (a & 0x88) | ((a & 0x07) << 4) | ((a >> 4) & 0x07);
  if (mono && kind >= Foreground) kind = NoEffect;
  int colour = ansiToPc[static_cast<size_t>(code % 10 & 7)] << ColourShift[kind];
  return (a & KeptBits[kind]) | SetBits[kind] | (colour & 0xFF);
}

// ESC [ ... m: the stored codes in order, none meaning 0.
void SelectGraphicRendition(LocalScreen& s, Interpreter& t) {
  StoreParam(t);
  if (t.ParamCount == 0) {
    t.Params[0] = 0;
    t.ParamCount = 1;
  }
  int a = s.Attribute;
  for (int i = 0; i < t.ParamCount; ++i) a = AttributeAfter(a, t.Params[i], s.MonoAdapter, t.AnsiToPc);
  s.Attribute = a;
  Normal(t);
}

void SequenceByte(LocalScreen& s, Interpreter& t, uint8_t b) {
  if (b >= '0' && b <= '9') {
    if (t.ParamValue < 199) {
      t.ParamValue = t.ParamValue * 10 + (b - '0');
      t.ParamDigits = true;
    } else {  // too long a number ends the sequence
      Normal(t);
      PlainByte(s, t, b);
    }
    return;
  }
  switch (b) {
    case 'M':  // ANSI music
      t.Music = MusicState::Started;
      return;
    case ';':
      StoreParam(t);
      return;
    case 'H':
    case 'f':  // cursor position, window-relative
      StoreParam(t);
      s.CursorRow = std::min(Count(t.Params[0]) + s.WindowTop - 1, s.WindowBottom);
      s.CursorCol = std::min(Count(t.Params[1]) + s.WindowLeft - 1, s.WindowRight);
      break;
    case 'A':  // cursor up
      StoreParam(t);
      s.CursorRow = std::max(s.CursorRow - Count(t.Params[0]), s.WindowTop);
      break;
    case 'B':  // cursor down, no scrolling
      StoreParam(t);
      s.CursorRow = std::min(s.CursorRow + Count(t.Params[0]), s.WindowBottom);
      break;
    case 'C':  // cursor forward
      StoreParam(t);
      s.CursorCol = std::min(s.CursorCol + Count(t.Params[0]), s.WindowRight);
      break;
    case 'D':  // cursor back
      StoreParam(t);
      s.CursorCol = std::max(s.CursorCol - Count(t.Params[0]), s.WindowLeft);
      break;
    case 's':
      s.SavedCol = s.CursorCol;
      s.SavedRow = s.CursorRow;
      break;
    case 'u':
      s.CursorCol = s.SavedCol;
      s.CursorRow = s.SavedRow;
      break;
    case 'J':  // every form clears the whole window
      ChargeWalk(t, WindowCells(s));
      LocalClearWindow(s);
      break;
    case 'K':  // every form clears to the end of the line
      LocalClearToEol(s);
      break;
    case 'm':  // the cursor stays
      SelectGraphicRendition(s, t);
      return;
    case 'n':  // device status: never answered
      break;
    default:  // not ours: shown as text
      Normal(t);
      PlainByte(s, t, b);
      return;
  }
  Normal(t);
  LocalCellOffset(s);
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

// The digits and semicolons of an ANSI sequence, read in one loop with the
// rules of SequenceByte; stops at any other byte, and at a digit that the
// 199 limit turns away, for SequenceByte to handle.
const char* ParametersRun(Interpreter& t, const char* p, const char* end) {
  int value = t.ParamValue;
  bool digits = t.ParamDigits;
  int count = t.ParamCount;
  for (; p < end; ++p) {
    auto b = static_cast<uint8_t>(*p);
    if (b >= '0' && b <= '9' && value < 199) {
      value = value * 10 + (b - '0');
      digits = true;
    } else if (b == ';') {
      if (count < 10 && digits) {
        t.Params[count++] = static_cast<int16_t>(value);
        value = 0;
        digits = false;
      }
    } else {
      break;
    }
  }
  t.ParamValue = value;
  t.ParamDigits = digits;
  t.ParamCount = count;
  return p;
}

// The parameters and final byte of an ANSI sequence, as far as text goes.
const char* SequenceRun(LocalScreen& s, Interpreter& term, const char* p, const char* end) {
  p = ParametersRun(term, p, end);
  if (p == end) return p;
  if (*p == 'm')  // by far the most common
    SelectGraphicRendition(s, term);
  else
    SequenceByte(s, term, static_cast<uint8_t>(*p));
  return p + 1;
}

}  // namespace

void InterpreterReset(Interpreter& term) {
  term.Escape = EscapeState::Normal;
  term.Music = MusicState::None;
  term.Avatar = AvatarState::None;
}

void LocalInterpret(LocalScreen& s, Interpreter& term, uint8_t b) {
  switch (term.Escape) {
    case EscapeState::Normal:
      PlainByte(s, term, b);
      break;
    case EscapeState::Escape:
      if (b == '[') {
        StartSequence(term);
      } else {  // ESC x shows x
        Normal(term);
        PlainByte(s, term, b);
      }
      break;
    case EscapeState::Sequence:
      if (term.Music != MusicState::None)
        MusicByte(s, term, b);
      else if (term.Avatar == AvatarState::Command)
        AvatarCommandByte(s, term, b);
      else if (term.Avatar == AvatarState::Arguments)
        AvatarArgumentByte(s, term, b);
      else
        SequenceByte(s, term, b);
      break;
  }
}

// Runs of glyphs and whole ANSI sequences are taken in tight loops here;
// every other byte, and every byte while an AVATAR code or music text is
// collected, goes through LocalInterpret. Both ways end in the same state.
void LocalWrite(LocalScreen& s, Interpreter& term, std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if (term.Escape == EscapeState::Normal) {
      if (Glyphs[static_cast<uint8_t>(*p)]) {
        p += LocalPutRun(s, std::string_view(p, static_cast<size_t>(end - p)), Glyphs);
        if (p == end) break;
      }
      if (*p == '\r') {  // line ends, as common as sequences in art
        LocalCarriageReturn(s);
        ++p;
        continue;
      }
      if (*p == '\n') {
        LocalLineFeed(s);
        ++p;
        continue;
      }
      if (*p == Esc && end - p >= 2 && p[1] == '[') {
        term.Avatar = AvatarState::None;
        StartSequence(term);
        p = SequenceRun(s, term, p + 2, end);
        continue;
      }
    } else if (term.Escape == EscapeState::Sequence && term.Music == MusicState::None &&
               term.Avatar == AvatarState::None) {
      p = SequenceRun(s, term, p, end);
      continue;
    }
    LocalInterpret(s, term, static_cast<uint8_t>(*p++));
  }
  LocalPlaceCursor(s);
}

}  // namespace doorkit
