// The state machine: one state (InterpreterState), one step a byte that
// decides the bytes valid in any state first and then switches on the
// state, and runs that take the Ground and Csi states' common bytes many at
// a time as the steps would. The AVATAR codes' table is in avatar.cpp.
#include "doorkit/output/interpreter.h"

#include <algorithm>
#include <array>

#include "doorkit/output/avatar.h"
#include "doorkit/output/local_screen_cells.h"

namespace doorkit {
namespace {

constexpr uint8_t Esc = 27;

using State = InterpreterState;

void Step(LocalScreen& s, Interpreter& t, uint8_t b);

// A missing or 0 count means 1.
int Count(int param) { return param == 0 ? 1 : param; }

// A byte of Ground state other than ESC, which Step takes first.
void GroundByte(LocalScreen& s, Interpreter& t, uint8_t b) {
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

// The attribute after a code of effect e: (a & kept) | set | (a with its
// colours swapped & swap), without a branch on the code, which in real art
// changes with every run.
[[gnu::always_inline]] inline int AttributeWith(int a, uint32_t e) {
  const auto swapped = static_cast<uint32_t>(((a & 0x07) << 4) | ((a >> 4) & 0x07));
  return static_cast<int>((static_cast<uint32_t>(a) & e & 0xFF) | ((e >> 8) & 0xFF) | (swapped & (e >> 16)));
}
[[gnu::always_inline]] inline uint32_t EffectOf(int code, const std::array<uint32_t, CodeEffectCount>& effects) {
  return effects[static_cast<size_t>(std::min(code, static_cast<int>(CodeEffectCount) - 1))];
}
constexpr uint32_t NoChange = 0xFF;  // the effect that keeps every bit

// The attribute after the stored codes in order, none meaning 0. Most
// sequences hold one to three codes, in no order that a branch could
// learn: those three are taken without a branch on how many there are.
[[gnu::always_inline]] inline int AttributesAfter(int a, const EscapeParams& q, const std::array<uint32_t, CodeEffectCount>& effects) {
  const int n = q.ParamCount;
  const uint32_t e0 = EffectOf(n == 0 ? 0 : q.Params[0], effects);
  const uint32_t e1 = n > 1 ? EffectOf(q.Params[1], effects) : NoChange;
  const uint32_t e2 = n > 2 ? EffectOf(q.Params[2], effects) : NoChange;
  if (n <= 3 && ((e0 | e1 | e2) >> 16) == 0) {
    // No reverse among them: each keeps some of the attribute's 8 bits and sets others.
    const auto keepAndSet = [](uint32_t attr, uint32_t e) { return (attr & e) | e >> 8; };
    return static_cast<int>(keepAndSet(keepAndSet(keepAndSet(static_cast<uint32_t>(a) & 0xFF, e0), e1), e2));
  }
  a = AttributeWith(a, e0);
  a = AttributeWith(a, e1);
  a = AttributeWith(a, e2);
  for (int i = 3; i < n; ++i) a = AttributeWith(a, EffectOf(q.Params[static_cast<size_t>(i)], effects));
  return a;
}

// ESC [ ... m: the cursor stays.
void SelectGraphicRendition(LocalScreen& s, Interpreter& t, EscapeParams& q) {
  s.Attribute = AttributesAfter(s.Attribute, q, CodeEffects(t, s.MonoAdapter));
  t.State = State::Ground;
}

// The parameters of an ANSI sequence, from where the text before left
// them: the digits and semicolons, and at the first other byte (a final, or
// a digit that would take the number past 199) the number in hand, for
// SequenceFinal. The rules of the parameters are all here. The state is
// kept in locals while the loop runs, where the compiler can keep it in
// registers (stores through the text's bytes could alias it).
[[gnu::always_inline]] inline const uint8_t* Parameters(EscapeParams& q, const uint8_t* p, const uint8_t* end) {
  if (q.ParamCount == 0 && !q.ParamDigits) {
    // A sequence's start, in its common shape: numbers of one or two
    // digits (which no cap can stop), each with the byte after it at hand.
    // Whatever else comes is left to the rules below from that number on.
    int count = 0;
    while (end - p >= 3 && count < 10) {
      unsigned value = static_cast<unsigned>(p[0]) - '0';
      if (value > 9) break;
      // A branch, not a select: the next byte's address then waits on no load.
      const uint8_t* after = p + 1;
      if (const unsigned second = static_cast<unsigned>(p[1]) - '0'; second <= 9) {
        value = value * 10 + second;
        ++after;
      }
      if (*after != ';') {
        if (static_cast<unsigned>(*after) - '0' <= 9) break;  // a third digit
        q.Params[static_cast<size_t>(count)] = static_cast<int16_t>(value);
        q.ParamCount = count + 1;
        return after;  // the final
      }
      q.Params[static_cast<size_t>(count++)] = static_cast<int16_t>(value);
      p = after + 1;
    }
    q.ParamCount = count;
  }
  int value = q.ParamValue;
  bool digits = q.ParamDigits;
  int count = q.ParamCount;
  for (; p < end; ++p) {
    const unsigned digit = static_cast<unsigned>(*p) - '0';
    if (digit <= 9 && value < 199) {
      value = value * 10 + static_cast<int>(digit);
      digits = true;
      continue;
    }
    // Every other byte ends the number: an empty one is not counted, and
    // past ten, digits run on unstored. A final either takes the numbers
    // or ends the sequence.
    if (count < 10 && digits) {
      q.Params[static_cast<size_t>(count++)] = static_cast<int16_t>(value);
      value = 0;
      digits = false;
    }
    if (*p != ';') break;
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
    t.State = State::Ground;
    LocalCellOffset(s);
    return;
  }
  switch (b) {
    case 'M':  // ANSI music
      t.State = State::MusicStart;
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
    default:  // not ours, or a number past 199: taken as if no sequence came before it
      t.State = State::Ground;
      Step(s, t, b);
      return;
  }
  t.State = State::Ground;
  LocalCellOffset(s);
}

// Csi state: the sequence's parameters and final byte, as far as the text goes.
const uint8_t* CsiRun(LocalScreen& s, Interpreter& t, const uint8_t* p, const uint8_t* end) {
  p = Parameters(t.Ansi, p, end);
  if (p == end) return p;
  SequenceFinal(s, t, t.Ansi, *p);
  return p + 1;
}

// Bytes that Ground state writes as they are: a run of them goes to the
// cells in one step.
constexpr std::array<bool, 256> GlyphTable() {
  std::array<bool, 256> glyph{};
  glyph.fill(true);
  for (uint8_t b : {uint8_t{8}, uint8_t{9}, uint8_t{10}, uint8_t{12}, uint8_t{13}, uint8_t{27}, AvatarLead, AvatarRepeat})
    glyph[b] = false;
  return glyph;
}
constexpr std::array<bool, 256> Glyphs = GlyphTable();

// One byte in any state: the machine itself, which the runs below follow.
void Step(LocalScreen& s, Interpreter& t, uint8_t b) {
  // An ESC ends whatever was being read and starts a sequence, in every
  // state but among an AVATAR code's argument bytes, which may be any byte.
  if (b == Esc && t.State != State::AvatarArgs) {
    t.State = State::Escape;
    return;
  }
  switch (t.State) {
    case State::Ground:
      GroundByte(s, t, b);
      break;
    case State::Escape:
      if (b == '[') {
        t.State = State::Csi;
        StartParams(t.Ansi);
      } else {  // ESC x shows x
        t.State = State::Ground;
        GroundByte(s, t, b);
      }
      break;
    case State::Csi:
      if (Parameters(t.Ansi, &b, &b + 1) == &b) SequenceFinal(s, t, t.Ansi, b);
      break;
    case State::MusicStart:  // ESC [ M F starts music; ESC [ M x shows x
      t.State = State::Ground;
      if (b == 'F')
        t.State = State::Music;
      else
        GroundByte(s, t, b);
      break;
    case State::Music:
      if (b == 14) t.State = State::Ground;  // the end of the music text
      break;
    case State::AvatarCommand:
      if (!AvatarCommandByte(s, t, b)) GroundByte(s, t, b);  // no command: shown as text
      break;
    case State::AvatarArgs:
      AvatarArgumentByte(s, t, b);
      break;
  }
}

// The common bytes of art in one loop, with the cursor, the attribute and
// the work done in locals (stores into the cells could alias the records):
// glyph runs inside the window, CR, LF, wraps and scrolls (cheap while a
// text's scrolls turn the rows' ring), and whole colour and cursor-move
// sequences. It stops, with the records brought up to date, at the first
// byte that needs more (any other control, a sequence of another kind or
// cut by the text's end), which GroundRun takes from there.
const uint8_t* FastRun(LocalScreen& s, Interpreter& t, const uint8_t* p, const uint8_t* end) {
  // Walks hand on AVATAR codes a few bytes at a time: those leave at once.
  if (!Glyphs[*p] && *p != Esc && *p != '\r' && *p != '\n') return p;
  const int left = s.WindowLeft, top = s.WindowTop, right = s.WindowRight, bottom = s.WindowBottom;
  int col = s.CursorCol, row = s.CursorRow;
  if (s.InsertMode || col < left || col > right || row < top || row > bottom) return p;
  int attr = s.Attribute;
  int64_t work = 0;
  const std::array<uint32_t, CodeEffectCount>& effects = CodeEffects(t, s.MonoAdapter);
  // The cursor's cells up to the window's right edge.
  auto at = [&] { return LocalCells(s, row, col, right - col + 1).Cells; };
  uint8_t* cell = at();
  // The wide glyph steps may read the text and write back cells up to these ends.
  const uint8_t* const cellsEnd = s.Video->Bytes.data() + s.Video->Bytes.size();
  while (p < end) {
    const uint8_t b = *p;
    if (b == Esc) {  // most often after a glyph run
      if (end - p < 2 || p[1] != '[') break;
      EscapeParams q;
      StartParams(q);
      const uint8_t* final = Parameters(q, p + 2, end);
      if (final == end) break;
      if (*final == 'm') {  // most sequences in art
        attr = AttributesAfter(attr, q, effects);
      } else if (MoveCursor(*final, q.Params[0], q.Params[1], {left, top, right, bottom}, row, col)) {
        cell = at();
      } else {
        break;  // the steps take the sequence whole
      }
      p = final + 1;
    } else if (Glyphs[b]) {
      // Up to the cell before the right edge in one go; the edge cell wraps.
      const size_t room = std::min(static_cast<size_t>(end - p), static_cast<size_t>(right - col));
      const size_t n = LocalGlyphCells(cell, p, room, static_cast<uint8_t>(attr), Glyphs, static_cast<size_t>(end - p),
                                       static_cast<size_t>(cellsEnd - cell) / 2);
      p += n;
      col += static_cast<int>(n);
      cell += n * 2;
      work += static_cast<int64_t>(n);
      if (p == end || !Glyphs[*p]) continue;
      cell[0] = *p++;
      cell[1] = static_cast<uint8_t>(attr);
      work += 1;
      col = left;
      if (row < bottom) {
        row += 1;
      } else {  // the wrap scrolls the window, blanking in the attribute
        s.Attribute = attr;
        LocalScrollUp(s);
      }
      cell = at();
    } else if (b == '\r') {
      col = left;
      cell = at();
      ++p;
    } else if (b == '\n') {
      ++p;
      if (row < bottom) {
        row += 1;
      } else if (p < end && *p == Esc) {  // art's lines: a scroll, and the loop goes on
        s.Attribute = attr;
        LocalScrollUp(s);
      } else {
        // The screen's line-feed run scrolls, and takes the plain lines
        // after this one with it.
        s.CursorCol = col;
        s.CursorRow = row;
        s.Attribute = attr;
        p += LocalLineFeedRun(s, std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p)), Glyphs);
        col = s.CursorCol;
        row = s.CursorRow;
      }
      cell = at();
    } else {
      break;
    }
  }
  s.CursorCol = col;
  s.CursorRow = row;
  LocalCellOffset(s);
  s.Attribute = attr;
  s.Work += work;
  return p;
}

// Ground state: runs of glyphs, line ends and whole ANSI sequences in
// tight loops, the rest a step at a time; returns where the state left
// Ground or the text ended.
const uint8_t* GroundRun(LocalScreen& s, Interpreter& t, const uint8_t* p, const uint8_t* end) {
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
    } else if (b == Esc) {
      if (p == end || *p != '[') {
        t.State = State::Escape;
        return p;
      }
      // The parameters are read into locals; only a sequence that the
      // text cuts short leaves them in the record, for the next text.
      EscapeParams q;
      StartParams(q);
      p = Parameters(q, p + 1, end);
      if (p == end) {
        t.State = State::Csi;
        t.Ansi = q;
        return p;
      }
      SequenceFinal(s, t, q, *p++);
      if (t.State != State::Ground) return p;
    } else {
      GroundByte(s, t, b);
      if (t.State != State::Ground) return p;
    }
  }
  return p;
}

// The one loop of the machine, over any part of a text, down to one byte.
// Every byte is a unit of work, and every byte of text adds to the walks'
// budget, which only walks spend: a run's bytes (which start no walk) are
// reckoned together, and the bytes of the other states (AVATAR codes and
// music) are each a step of their own, whose walk may spend what the byte
// itself adds.
void Interpret(LocalScreen& s, Interpreter& t, const uint8_t* p, const uint8_t* end, bool text) {
  while (p < end) {
    const uint8_t* from = p;
    if (t.State == State::Ground) {
      p = GroundRun(s, t, p, end);
    } else if (t.State == State::Csi) {
      p = CsiRun(s, t, p, end);
    } else {
      if (text) t.WalkBudget = std::min(t.WalkBudget + WalkPerByte, WalkKept);
      Step(s, t, *p++);
      from = p;  // its budget added already
      s.Work += 1;
      // A walk that this step started may have spent the budget: the walk
      // that handed the byte on stops here, as it would before its next.
      if (!text && s.Work >= t.WorkLimit) return;
    }
    s.Work += p - from;
    if (text) t.WalkBudget = std::min(t.WalkBudget + WalkPerByte * (p - from), WalkKept);
  }
}

}  // namespace

void InterpreterReset(Interpreter& term) { term.State = InterpreterState::Ground; }

void LocalInterpret(LocalScreen& s, Interpreter& term, uint8_t b) { Interpret(s, term, &b, &b + 1, true); }

void InterpretWalked(LocalScreen& s, Interpreter& term, const uint8_t* p, const uint8_t* end) {
  Interpret(s, term, p, end, false);
}

void LocalWrite(LocalScreen& s, Interpreter& term, std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  // A text's scrolls turn the rows' ring; the cells are in order again
  // before anyone else reads them.
  platform::VideoDeferScrolls(*s.Video);
  Interpret(s, term, p, p + text.size(), true);
  platform::VideoSettle(*s.Video);
  LocalPlaceCursor(s);
}

}  // namespace doorkit
