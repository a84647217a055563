// AVATAR codes: commands, their argument bytes, character repeat and the
// repeat-pattern walk with its nested repeats.
#include "doorkit/output/avatar.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace doorkit {
namespace {

// Collection steps that are not command bytes of their own: ^Y's
// character and count, and the repeat-pattern code's body and count.
constexpr uint8_t RepeatCharStep = 0x80;
constexpr uint8_t PatternBodyStep = 0x81;
constexpr uint8_t PatternCountStep = 0x82;

void Await(Interpreter& t, uint8_t command, int count) {
  t.State = InterpreterState::AvatarArgs;
  t.AvatarArgsWanted = count;
  t.AvatarArgs.clear();
  t.AvatarCommand = command;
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

// A code's action, with its argument bytes; it runs in Ground state, which
// a code that collects more bytes leaves again.
using AvatarAction = void (*)(LocalScreen& s, Interpreter& t, const uint8_t* a);

struct AvatarCode {
  int Args = -1;              // argument bytes after the command; -1: no command
  bool KeepsInsert = false;   // every other command ends insert mode
  AvatarAction Run = nullptr;
};

// The codes, by command byte, and the collection steps after them.
constexpr std::array<AvatarCode, 256> AvatarCodes = [] {
  std::array<AvatarCode, 256> c{};
  c[1] = {1, false, [](LocalScreen& s, Interpreter&, const uint8_t* a) { s.Attribute = a[0]; }};
  c[2] = {0, false, [](LocalScreen& s, Interpreter&, const uint8_t*) { s.Attribute |= 0x80; }};  // blink on
  c[3] = {0, false, [](LocalScreen& s, Interpreter&, const uint8_t*) { s.CursorRow = std::max(s.CursorRow - 1, s.WindowTop); }};
  // down, no scroll
  c[4] = {0, false, [](LocalScreen& s, Interpreter&, const uint8_t*) { s.CursorRow = std::min(s.CursorRow + 1, s.WindowBottom); }};
  c[5] = {0, false, [](LocalScreen& s, Interpreter&, const uint8_t*) { s.CursorCol = std::max(s.CursorCol - 1, s.WindowLeft); }};
  c[6] = {0, false, [](LocalScreen& s, Interpreter&, const uint8_t*) { s.CursorCol = std::min(s.CursorCol + 1, s.WindowRight); }};
  c[7] = {0, false, [](LocalScreen& s, Interpreter&, const uint8_t*) { LocalClearToEol(s); }};
  c[8] = {2, false, [](LocalScreen& s, Interpreter&, const uint8_t* a) {  // cursor position
            s.CursorRow = a[0];
            s.CursorCol = a[1];
            LocalClamp(s, s.CursorCol, s.CursorRow);
          }};
  c[9] = {0, true, [](LocalScreen& s, Interpreter&, const uint8_t*) { s.InsertMode = true; }};
  c[10] = {5, false, [](LocalScreen& s, Interpreter&, const uint8_t* a) { ScrollArea(s, 0, a); }};
  c[11] = {5, false, [](LocalScreen& s, Interpreter&, const uint8_t* a) { ScrollArea(s, 1, a); }};
  c[12] = {3, false, [](LocalScreen& s, Interpreter&, const uint8_t* a) { ClearArea(s, a); }};
  c[13] = {4, false, [](LocalScreen& s, Interpreter&, const uint8_t* a) { LocalFillArea(s, a[1], a[0], a[2], a[3]); }};
  c[14] = {0, false, [](LocalScreen& s, Interpreter&, const uint8_t*) { LocalDeleteChar(s); }};
  // Repeat pattern: its length. A pattern of length 0 has no body to
  // collect: the code ends here, and its count byte is shown as text.
  c[25] = {1, true, [](LocalScreen&, Interpreter& t, const uint8_t* a) {
             if (a[0] != 0) Await(t, PatternBodyStep, a[0]);
           }};
  c[RepeatCharStep].Run = [](LocalScreen& s, Interpreter&, const uint8_t* a) { LocalRepeatChar(s, a[0], a[1]); };
  c[PatternBodyStep].Run = [](LocalScreen&, Interpreter& t, const uint8_t*) {
    t.AvatarPattern = t.AvatarArgs;
    Await(t, PatternCountStep, 1);
  };
  c[PatternCountStep].Run = [](LocalScreen& s, Interpreter& t, const uint8_t* a) {
    const int count = a[0];
    // Taken out first: the walk may collect another pattern of its own,
    // which must outlive this one.
    std::string pattern = std::move(t.AvatarPattern);
    t.AvatarPattern.clear();
    AvatarRepeatPattern(s, t, pattern, count);
  };
  return c;
}();

void Run(LocalScreen& s, Interpreter& t, uint8_t code, const uint8_t* a) {
  t.State = InterpreterState::Ground;
  AvatarCodes[code].Run(s, t, a);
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
  size_t Head() const { return head_; }
  // The byte at ring position i, as Head gave it.
  uint8_t At(size_t i) const { return ring_[i & mask_]; }
  // Back to a front that Head and Size gave, with nothing written since.
  void Rewind(size_t head, size_t size) {
    head_ = head;
    size_ = size;
  }
  // The front's bytes up to the ring's end, at most n of them.
  std::pair<const uint8_t*, size_t> FrontSpan(size_t n) const {
    return {ring_.data() + head_, std::min({n, size_, ring_.size() - head_})};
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

// The most bytes a walk hands on between two looks at the budget.
constexpr size_t WalkRun = 64;

// The most a byte can cost as a step of Ground state: a glyph its byte,
// its cell, an insert's shift and a scroll of the whole screen; a line feed
// or form feed its byte and the whole screen. A byte that may leave Ground
// may cost DearestStep, and so may every byte after it.
constexpr std::array<int64_t, 256> GroundCosts = [] {
  constexpr int64_t screen = int64_t{platform::VideoRows} * platform::VideoCols;
  std::array<int64_t, 256> cost{};
  cost.fill(2 + (platform::VideoCols - 1) + screen);
  cost[8] = 2;
  cost[9] = cost[13] = 1;
  cost[10] = cost[12] = 1 + screen;
  cost[27] = cost[AvatarLead] = cost[AvatarRepeat] = DearestStep;
  return cost;
}();

// How many of the n bytes at p a walk may hand on in one go: as many as
// the budget left pays for at the most each can cost, so that every one of
// them starts inside the budget, as when a walk hands on a byte at a time.
size_t RunWithin(const LocalScreen& s, const Interpreter& t, const uint8_t* p, size_t n) {
  int64_t left = t.WorkLimit - s.Work;
  bool ground = t.State == InterpreterState::Ground;
  size_t k = 0;
  for (; k < n; ++k) {
    const int64_t cost = ground ? GroundCosts[p[k]] : DearestStep;
    if (cost > left) break;
    left -= cost;
    ground = cost < DearestStep;
  }
  return std::max<size_t>(k, 1);
}

// One walk over a pattern that it rewrites as it goes: `ahead` holds the
// bytes of this pass still to come, so a nested repeat at the walk's
// position is replaced at the front of `ahead`. The bytes between nested
// repeats go to the interpreter in runs; only a pass that expanded one
// keeps a copy of what it handed on, for the next pass.
class PatternWalk {
 public:
  explicit PatternWalk(const std::string& pattern) : ahead_(pattern) {}

  void Walk(LocalScreen& s, Interpreter& t, int count) {
    for (int pass = 0; pass < count; ++pass) {
      if (!Pass(s, t)) return;
      // A pass that expanded nothing held no nested repeat: every pass
      // after it is the same bytes, handed on as one stream.
      if (!changed_) return Repeat(s, t, static_cast<size_t>(count - pass - 1));
    }
  }

 private:
  // False when the budget ran out: every walk then ends.
  bool Pass(LocalScreen& s, Interpreter& t) {
    if (changed_) ahead_.Assign(walked_);
    else if (passes_ > 0) ahead_.Rewind(start_, startSize_);
    ++passes_;
    start_ = ahead_.Head();
    startSize_ = ahead_.Size();
    handed_ = 0;
    changed_ = false;
    while (ahead_.Size() > 0) {
      if (s.Work >= t.WorkLimit) return false;
      if (ahead_.Size() >= 2 && ahead_[0] == AvatarLead && ahead_[1] == AvatarRepeat) {
        if (!changed_) {
          walked_.assign(handed_, 0);
          for (size_t i = 0; i < handed_; ++i) walked_[i] = ahead_.At(start_ + i);
          changed_ = true;
        }
        if (!ExpandNested(s, t)) return false;
        continue;
      }
      // Up to the next nested repeat, within the ring's end and one run.
      auto [p, n] = ahead_.FrontSpan(WalkRun);
      n = RunWithin(s, t, p, n);
      size_t k = 1;
      while (k < n && !(p[k] == AvatarLead && k + 1 < ahead_.Size() && ahead_[k + 1] == AvatarRepeat)) ++k;
      ahead_.DropFront(k);
      handed_ += k;
      if (changed_) walked_.insert(walked_.end(), p, p + k);
      InterpretWalked(s, t, p, p + k);
    }
    return s.Work < t.WorkLimit;
  }

  // `passes` more passes of the pattern that the last pass left unchanged.
  void Repeat(LocalScreen& s, Interpreter& t, size_t passes) {
    const size_t length = startSize_;
    if (passes == 0 || length == 0) return;
    // The pattern as often as a run holds it, built by doubling.
    std::vector<uint8_t> unit(length * std::max<size_t>(1, WalkRun / length));
    for (size_t i = 0; i < length; ++i) unit[i] = ahead_.At(start_ + i);
    for (size_t filled = length; filled < unit.size(); filled *= 2)
      std::copy_n(unit.begin(), std::min(filled, unit.size() - filled), unit.begin() + static_cast<std::ptrdiff_t>(filled));
    size_t left = passes * length, at = 0;
    while (left > 0) {
      if (s.Work >= t.WorkLimit) return;
      size_t n = RunWithin(s, t, unit.data() + at, std::min({left, unit.size() - at, WalkRun}));
      InterpretWalked(s, t, unit.data() + at, unit.data() + at + n);
      at += n;
      if (at == unit.size()) at = 0;
      left -= n;
    }
  }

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
    size_t room = AvatarPatternCap - handed_;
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

  PatternAhead ahead_;
  std::vector<uint8_t> walked_;  // what a pass that changed the pattern handed on
  size_t start_ = 0, startSize_ = 0, handed_ = 0;
  int passes_ = 0;
  bool changed_ = false;
};

}  // namespace

void AvatarBegin(Interpreter& t) {
  t.State = InterpreterState::AvatarCommand;
  t.AvatarArgs.clear();
}

void AvatarBeginRepeatChar(Interpreter& t) { Await(t, RepeatCharStep, 2); }

bool AvatarCommandByte(LocalScreen& s, Interpreter& t, uint8_t b) {
  const AvatarCode& code = AvatarCodes[b];
  t.State = InterpreterState::Ground;
  if (code.Args < 0) return false;
  if (!code.KeepsInsert) s.InsertMode = false;
  if (code.Args > 0)
    Await(t, b, code.Args);
  else
    Run(s, t, b, nullptr);
  return true;
}

void AvatarArgumentByte(LocalScreen& s, Interpreter& t, uint8_t b) {
  t.AvatarArgs.push_back(static_cast<char>(b));
  if (static_cast<int>(t.AvatarArgs.size()) < t.AvatarArgsWanted) return;
  Run(s, t, t.AvatarCommand, reinterpret_cast<const uint8_t*>(t.AvatarArgs.data()));
}

void AvatarRepeatPattern(LocalScreen& s, Interpreter& term, const std::string& pattern, int count) {
  if (term.WalkDepth >= AvatarWalkDepthLimit || count <= 0) return;
  // The outermost walk spends the walks' budget; the walks it starts share
  // its limit, and what it leaves (or owes) is the budget after it.
  if (term.WalkDepth == 0) {
    if (term.WalkBudget <= 0) return;
    term.WorkLimit = s.Work + term.WalkBudget;
  }
  ++term.WalkDepth;
  PatternWalk walk(pattern);
  walk.Walk(s, term, count);
  if (--term.WalkDepth == 0) term.WalkBudget = term.WorkLimit - s.Work;
}

}  // namespace doorkit
