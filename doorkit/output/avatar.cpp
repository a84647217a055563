// AVATAR codes: commands, their argument bytes, character repeat and the
// repeat-pattern walk with its nested repeats.
#include "doorkit/output/avatar.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace doorkit {
namespace {

// Collection steps that are not command bytes of their own.
constexpr uint8_t RepeatCharStep = 0x80;
constexpr uint8_t PatternBodyStep = 0x81;
constexpr uint8_t PatternCountStep = 0x82;

// Argument bytes of each command; -1 for bytes that are no command.
constexpr int ArgumentCount(uint8_t command) {
  switch (command) {
    case 1: return 1;    // set attribute
    case 8: return 2;    // cursor position
    case 10: return 5;   // scroll area up
    case 11: return 5;   // scroll area down
    case 12: return 3;   // clear area
    case 13: return 4;   // fill area
    case 25: return 1;   // repeat pattern: its length
    case 2: case 3: case 4: case 5: case 6: case 7: case 9: case 14: return 0;
    default: return -1;
  }
}

void Await(Interpreter& t, uint8_t command, int count) {
  t.Avatar = AvatarState::Arguments;
  t.AvatarArgsWanted = count;
  t.AvatarArgs.clear();
  t.AvatarCommand = command;
}

void Normal(Interpreter& t) { t.Escape = EscapeState::Normal; }

void RunCommand(LocalScreen& s, uint8_t command) {
  switch (command) {
    case 2: s.Attribute |= 0x80; break;                                     // blink on
    case 3: s.CursorRow = std::max(s.CursorRow - 1, s.WindowTop); break;    // up
    case 4: s.CursorRow = std::min(s.CursorRow + 1, s.WindowBottom); break; // down, no scroll
    case 5: s.CursorCol = std::max(s.CursorCol - 1, s.WindowLeft); break;   // left
    case 6: s.CursorCol = std::min(s.CursorCol + 1, s.WindowRight); break;  // right
    case 7: LocalClearToEol(s); break;
    case 9: s.InsertMode = true; break;
    case 14: LocalDeleteChar(s); break;
    default: break;
  }
}

void ScrollArea(LocalScreen& s, int direction, const uint8_t* a) {
  int top = a[1], left = a[2], bottom = a[3], right = a[4];
  LocalClamp(s, left, top);
  LocalClamp(s, right, bottom);
  LocalScrollArea(s, direction, top, left, bottom, right, a[0], s.Attribute);
}

// The area's attribute byte is not used: the blanks take the current one.
void ClearArea(LocalScreen& s, const uint8_t* a) {
  int farRow = s.CursorRow + a[1];
  int farCol = s.CursorCol + a[2];
  LocalClamp(s, farCol, farRow);
  LocalScrollArea(s, 0, s.CursorRow, s.CursorCol, farRow, farCol, 0, s.Attribute);
}

void RunWithArguments(LocalScreen& s, Interpreter& t) {
  const auto* a = reinterpret_cast<const uint8_t*>(t.AvatarArgs.data());
  switch (t.AvatarCommand) {
    case RepeatCharStep:
      Normal(t);
      LocalRepeatChar(s, a[0], a[1]);
      break;
    case 1:
      s.Attribute = a[0];
      Normal(t);
      break;
    case 8:
      s.CursorRow = a[0];
      s.CursorCol = a[1];
      LocalClamp(s, s.CursorCol, s.CursorRow);
      Normal(t);
      break;
    case 10:
    case 11:
      ScrollArea(s, t.AvatarCommand == 11 ? 1 : 0, a);
      Normal(t);
      break;
    case 12:
      ClearArea(s, a);
      Normal(t);
      break;
    case 13:
      LocalFillArea(s, a[1], a[0], a[2], a[3]);
      Normal(t);
      break;
    case 25:
      // A pattern of length 0 has no body to collect: the code ends here,
      // and its count byte is shown as text.
      if (a[0] == 0)
        Normal(t);
      else
        Await(t, PatternBodyStep, a[0]);
      break;
    case PatternBodyStep:
      t.AvatarPattern = t.AvatarArgs;
      Await(t, PatternCountStep, 1);
      break;
    case PatternCountStep: {
      Normal(t);
      int count = a[0];
      // Taken out first: the walk may collect another pattern of its own,
      // which must outlive this one.
      std::string pattern = std::move(t.AvatarPattern);
      t.AvatarPattern.clear();
      AvatarRepeatPattern(s, t, pattern, count);
      break;
    }
    default:
      Normal(t);
      break;
  }
  LocalCellOffset(s);
}

// One walk over a pattern that it rewrites as it goes: `walked` holds the
// bytes of this pass already handed on, `rest` those still ahead, so a
// nested repeat at the walk's position is replaced at the front of `rest`.
class PatternWalk {
 public:
  PatternWalk(const std::string& pattern)
      : rest_(pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(
                                                     std::min(pattern.size(), AvatarPatternCap))) {}

  // False when the budget ran out: every walk then ends.
  bool Pass(LocalScreen& s, Interpreter& t) {
    if (!walked_.empty()) {
      rest_.assign(walked_.begin(), walked_.end());
      walked_.clear();
    }
    while (!rest_.empty()) {
      if (t.WalkBudget <= 0) return false;
      if (rest_.size() >= 2 && rest_[0] == AvatarLead && rest_[1] == AvatarRepeat) {
        if (!ExpandNested(t)) return false;
        continue;
      }
      uint8_t b = rest_.front();
      rest_.pop_front();
      walked_.push_back(b);
      t.WalkBudget -= 1;
      LocalInterpret(s, t, b);
    }
    return t.WalkBudget > 0;
  }

 private:
  // ^V ^Y k, k bytes, m at the front of rest_ becomes the k bytes m times.
  // One that runs past the end of the pattern is dropped with the rest of it.
  bool ExpandNested(Interpreter& t) {
    if (rest_.size() < 3 || 3u + rest_[2] >= rest_.size()) {
      rest_.clear();
      return true;
    }
    size_t k = rest_[2];
    std::vector<uint8_t> sub(rest_.begin() + 3, rest_.begin() + 3 + static_cast<std::ptrdiff_t>(k));
    size_t m = rest_[3 + k];
    rest_.erase(rest_.begin(), rest_.begin() + 4 + static_cast<std::ptrdiff_t>(k));
    // The whole pattern stays within the cap: what does not fit is dropped
    // from its end.
    size_t room = AvatarPatternCap - walked_.size();
    size_t write = std::min(k * m, room);
    rest_.resize(std::min(rest_.size(), room - write));
    auto cost = static_cast<int64_t>(write) + 1;
    if (cost > t.WalkBudget) {
      t.WalkBudget = 0;
      return false;
    }
    t.WalkBudget -= cost;
    for (size_t i = write; i-- > 0;) rest_.push_front(sub[i % k]);
    return true;
  }

  std::vector<uint8_t> walked_;
  std::deque<uint8_t> rest_;
};

}  // namespace

void AvatarBegin(Interpreter& t) {
  t.Avatar = AvatarState::Command;
  t.AvatarArgs.clear();
  t.Escape = EscapeState::Sequence;
}

void AvatarBeginRepeatChar(Interpreter& t) {
  Await(t, RepeatCharStep, 2);
  t.Escape = EscapeState::Sequence;
}

void AvatarCommandByte(LocalScreen& s, Interpreter& t, uint8_t b) {
  t.Avatar = AvatarState::None;
  int args = ArgumentCount(b);
  if (args < 0) {  // no command: shown as text
    Normal(t);
    LocalInterpret(s, t, b);
    return;
  }
  if (b != 9 && b != 25) s.InsertMode = false;
  if (args > 0) {
    Await(t, b, args);
    return;
  }
  RunCommand(s, b);
  Normal(t);
  LocalCellOffset(s);
}

void AvatarArgumentByte(LocalScreen& s, Interpreter& t, uint8_t b) {
  t.AvatarArgs.push_back(static_cast<char>(b));
  if (static_cast<int>(t.AvatarArgs.size()) < t.AvatarArgsWanted) return;
  t.Avatar = AvatarState::None;
  RunWithArguments(s, t);
}

void AvatarRepeatPattern(LocalScreen& s, Interpreter& term, const std::string& pattern, int count) {
  if (term.WalkDepth >= AvatarWalkDepthLimit || count <= 0) return;
  if (term.WalkDepth == 0) term.WalkBudget = AvatarWalkBudget;
  ++term.WalkDepth;
  PatternWalk walk(pattern);
  for (int pass = 0; pass < count; ++pass)
    if (!walk.Pass(s, term)) break;
  --term.WalkDepth;
}

}  // namespace doorkit
