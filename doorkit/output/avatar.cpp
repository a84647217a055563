// AVATAR codes: commands, their argument bytes, character repeat and the
// repeat-pattern walk with its nested repeats.
#include "doorkit/output/avatar.h"

#include <algorithm>
#include <array>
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

// The bytes of a pattern still ahead of the walk, front first, in a ring
// that grows by doubling up to the pattern cap: taking from the front and
// writing an expansion before it cost one step a byte.
class PatternAhead {
 public:
  explicit PatternAhead(const std::string& pattern) {
    size_t n = std::min(pattern.size(), AvatarPatternCap);
    Reserve(std::max<size_t>(n, 1));
    for (size_t i = 0; i < n; ++i) ring_[i] = static_cast<uint8_t>(pattern[i]);
    size_ = n;
  }
  size_t Size() const { return size_; }
  uint8_t operator[](size_t i) const { return ring_[(head_ + i) & mask_]; }
  uint8_t TakeFront() {
    uint8_t b = ring_[head_];
    head_ = (head_ + 1) & mask_;
    --size_;
    return b;
  }
  void DropFront(size_t n) {
    head_ = (head_ + n) & mask_;
    size_ -= n;
  }
  void KeepFront(size_t n) { size_ = std::min(size_, n); }
  // Puts `count` bytes of sub, k bytes repeated, before the front.
  void PushFrontRepeated(const uint8_t* sub, size_t k, size_t count) {
    if (count == 0) return;
    Reserve(size_ + count);
    // The expansion built by doubling what is written so far, then copied
    // in at most two pieces around the ring's end.
    scratch_.resize(count);
    size_t filled = std::min(k, count);
    std::copy(sub, sub + filled, scratch_.begin());
    while (filled < count) {
      size_t n = std::min(filled, count - filled);
      std::copy(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(n),
                scratch_.begin() + static_cast<std::ptrdiff_t>(filled));
      filled += n;
    }
    head_ = (head_ - count) & mask_;
    size_t first = std::min(count, ring_.size() - head_);
    std::copy(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(first),
              ring_.begin() + static_cast<std::ptrdiff_t>(head_));
    std::copy(scratch_.begin() + static_cast<std::ptrdiff_t>(first), scratch_.end(), ring_.begin());
    size_ += count;
  }
  // Room for `n` bytes in all; never more than the cap is asked for.
  void Reserve(size_t n) {
    size_t capacity = ring_.size();
    if (n <= capacity) return;
    while (capacity < n) capacity = capacity == 0 ? 64 : capacity * 2;
    std::vector<uint8_t> grown(capacity);
    for (size_t i = 0; i < size_; ++i) grown[i] = (*this)[i];
    ring_.swap(grown);
    head_ = 0;
    mask_ = capacity - 1;
  }
  void Assign(const std::vector<uint8_t>& bytes) {
    Reserve(bytes.size());
    head_ = 0;
    size_ = bytes.size();
    std::copy(bytes.begin(), bytes.end(), ring_.begin());
  }

 private:
  std::vector<uint8_t> ring_;
  std::vector<uint8_t> scratch_;
  size_t head_ = 0, size_ = 0, mask_ = 0;
};

// One walk over a pattern that it rewrites as it goes: `walked` holds the
// bytes of this pass already handed on, `ahead` those still to come, so a
// nested repeat at the walk's position is replaced at the front of `ahead`.
class PatternWalk {
 public:
  explicit PatternWalk(const std::string& pattern) : ahead_(pattern) {}

  // False when the budget ran out: every walk then ends.
  bool Pass(LocalScreen& s, Interpreter& t) {
    if (!walked_.empty()) {
      ahead_.Assign(walked_);
      walked_.clear();
    }
    while (ahead_.Size() > 0) {
      if (s.Work >= t.WorkLimit) return false;
      if (ahead_.Size() >= 2 && ahead_[0] == AvatarLead && ahead_[1] == AvatarRepeat) {
        if (!ExpandNested(s, t)) return false;
        continue;
      }
      uint8_t b = ahead_.TakeFront();
      walked_.push_back(b);
      InterpretWalked(s, t, &b, &b + 1);
    }
    return s.Work < t.WorkLimit;
  }

 private:
  // ^V ^Y k, k bytes, m at the front becomes the k bytes m times. One that
  // runs past the end of the pattern is dropped with the rest of it.
  bool ExpandNested(LocalScreen& s, Interpreter& t) {
    if (ahead_.Size() < 3 || 3u + ahead_[2] >= ahead_.Size()) {
      ahead_.KeepFront(0);
      return true;
    }
    size_t k = ahead_[2];
    std::array<uint8_t, 255> sub;
    for (size_t i = 0; i < k; ++i) sub[i] = ahead_[3 + i];
    size_t m = ahead_[3 + k];
    ahead_.DropFront(4 + k);
    // The whole pattern stays within the cap: what does not fit is dropped
    // from its end.
    size_t room = AvatarPatternCap - walked_.size();
    size_t write = std::min(k * m, room);
    ahead_.KeepFront(room - write);
    // An expansion costs a unit a byte it writes, and one more; one that
    // the budget cannot pay for spends what is left.
    auto cost = static_cast<int64_t>(write) + 1;
    if (s.Work + cost > t.WorkLimit) {
      t.WorkLimit = s.Work;
      return false;
    }
    s.Work += cost;
    ahead_.PushFrontRepeated(sub.data(), k, write);
    return true;
  }

  std::vector<uint8_t> walked_;
  PatternAhead ahead_;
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

bool AvatarCommandByte(LocalScreen& s, Interpreter& t, uint8_t b) {
  t.Avatar = AvatarState::None;
  int args = ArgumentCount(b);
  if (args < 0) {
    Normal(t);
    return false;
  }
  if (b != 9 && b != 25) s.InsertMode = false;
  if (args > 0) {
    Await(t, b, args);
    return true;
  }
  RunCommand(s, b);
  Normal(t);
  LocalCellOffset(s);
  return true;
}

void AvatarArgumentByte(LocalScreen& s, Interpreter& t, uint8_t b) {
  t.AvatarArgs.push_back(static_cast<char>(b));
  if (static_cast<int>(t.AvatarArgs.size()) < t.AvatarArgsWanted) return;
  t.Avatar = AvatarState::None;
  RunWithArguments(s, t);
}

void AvatarRepeatPattern(LocalScreen& s, Interpreter& term, const std::string& pattern, int count) {
  if (term.WalkDepth >= AvatarWalkDepthLimit || count <= 0) return;
  ++term.WalkDepth;
  PatternWalk walk(pattern);
  for (int pass = 0; pass < count; ++pass)
    if (!walk.Pass(s, term)) break;
  --term.WalkDepth;
}

}  // namespace doorkit
