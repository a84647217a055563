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

void StartSequence(Interpreter& t) {
  t.Escape = EscapeState::Sequence;
  t.ParamValue = 0;
  t.ParamCount = 0;
  t.ParamDigits = false;
  t.Params.fill(1);
}

// An empty parameter is not counted; past ten, digits run on unstored.
void StoreParam(Interpreter& t) {
  if (t.ParamCount < 10 && t.ParamDigits) {
    t.Params[t.ParamCount++] = static_cast<int16_t>(t.ParamValue);
    t.ParamValue = 0;
    t.ParamDigits = false;
  }
}

void ApplyAttributeCode(LocalScreen& s, const Interpreter& t, int code) {
  int a = s.Attribute;
  if (code == 0) {
    a = 7;
  } else if (code == 1) {
    a |= 0x08;
  } else if (code == 5) {
    a |= 0x80;
  } else if (code == 7) {  // reverse: foreground and background swap, bright and blink stay
    a = (a & 0x88) | ((a & 0x07) << 4) | ((a >> 4) & 0x07);
  } else if (code >= 30 && code <= 37 && !s.MonoAdapter) {
    a = (a & ~0x07) | t.AnsiToPc[code - 30];
  } else if (code >= 40 && code <= 47 && !s.MonoAdapter) {
    a = (a & ~0x70) | (t.AnsiToPc[code - 40] << 4);
  }
  s.Attribute = a;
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
      LocalClearWindow(s);
      break;
    case 'K':  // every form clears to the end of the line
      LocalClearToEol(s);
      break;
    case 'm':
      StoreParam(t);
      if (t.ParamCount == 0) {
        t.Params[0] = 0;
        t.ParamCount = 1;
      }
      for (int i = 0; i < t.ParamCount; ++i) ApplyAttributeCode(s, t, t.Params[i]);
      break;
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

void LocalWrite(LocalScreen& s, Interpreter& term, std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if (term.Escape == EscapeState::Normal && !s.InsertMode) {
      const char* q = p;
      while (q < end && Glyphs[static_cast<uint8_t>(*q)]) ++q;
      if (q != p) {
        LocalPutRun(s, std::string_view(p, static_cast<size_t>(q - p)));
        p = q;
        continue;
      }
    }
    LocalInterpret(s, term, static_cast<uint8_t>(*p++));
  }
  LocalPlaceCursor(s);
}

}  // namespace doorkit
