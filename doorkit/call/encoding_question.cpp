#include "doorkit/call/encoding_question.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/caller_input.h"
#include "doorkit/call/caller_size_internal.h"
#include "doorkit/call/clock_count.h"
#include "doorkit/call/line_io.h"
#include "doorkit/output/output_parts_internal.h"
#include "platform/serial.h"
#include "platform/system.h"
#include "platform/terminal_answers.h"

namespace doorkit {
namespace {

// The sample between the two requests: two braille cells of three bytes
// each. They are one column wide on every UTF-8 terminal, and their
// continuation bytes (A0-BF) are glyphs, not controls, to 8-bit terminals.
constexpr int SampleChars = 2;
constexpr int SampleBytes = 6;

using platform::CursorPosition;

// Cursor position reports picked out of the caller's bytes by the
// terminal's answer filter; everything else is kept, in order, for the
// door, up to EncodingKeptBytes.
class Answers {
 public:
  void Take(uint8_t b) {
    got_.clear();
    if (filter_.Take(b, got_) == platform::TerminalAnswer::CursorReport && count_ < 3)
      positions_[static_cast<size_t>(count_++)] = filter_.Report();
    Keep(got_);
  }
  void Flush() {
    got_.clear();
    filter_.Release(got_);
    Keep(got_);
  }
  int Count() const { return count_; }
  const CursorPosition& At(int i) const { return positions_[static_cast<size_t>(i)]; }

  std::string Kept;

 private:
  void Keep(std::string_view bytes) {
    Kept.append(bytes.substr(0, EncodingKeptBytes - std::min(Kept.size(), EncodingKeptBytes)));
  }

  platform::AnswerFilter filter_;
  std::string got_;
  std::array<CursorPosition, 3> positions_{};
  int count_ = 0;
};

// The reports at `first` and after it, the sample between them.
bool MovedPerCharacter(const Answers& answers, int first) {
  if (answers.Count() < first + 2) return false;
  const CursorPosition &before = answers.At(first), &after = answers.At(first + 1);
  int moved = after.Col - before.Col;
  return after.Row == before.Row && moved >= SampleChars && moved < SampleBytes;
}

// What one exchange with the caller's terminal asks and waits for.
struct Exchange {
  bool Encoding = false;  // the two reports around the sample
  bool Corner = false;    // the report from the far corner, first
  bool Stream = false;    // the stream's own report of the size (NAWS)
  int Reports() const { return (Corner ? 1 : 0) + (Encoding ? 2 : 0); }
};

bool Answered(Door& door, const Exchange& ask, const Answers& answers) {
  bool sizeKnown = KnownCallerSize(door).Known();
  if (answers.Count() < (ask.Encoding ? ask.Reports() : 0)) return false;
  if (ask.Corner && answers.Count() == 0 && !sizeKnown) return false;
  return !ask.Stream || sizeKnown || !door.Os.Serial.CallerScreenPending();
}

// The reports asked for, or what came before the time ran out or the
// caller left.
Answers ReadAnswers(Door& door, const Exchange& ask) {
  Answers answers;
  platform::SerialKit& serial = door.Os.Serial;
  serial.SerialFlush();  // the question reaches the caller before the wait for its answer
  const int32_t start = door.Os.Sys.BiosTicks();
  const int reports = ask.Reports();
  for (;;) {
    // A few kilobytes at a time, so that a caller who never stops sending
    // cannot hold the question past its second.
    for (size_t n = 0; n < EncodingKeptBytes && answers.Count() < reports && serial.SerialCharsWaiting(); ++n)
      answers.Take(static_cast<uint8_t>(serial.SerialReadChar()));
    if (Answered(door, ask, answers) || TicksSince(door, start) >= EncodingAnswerTicks) break;
    if (door.Os.Sys.StopRequested() || serial.SerialCarrierLost()) break;
    if (answers.Count() < reports && serial.SerialCharsWaiting()) continue;
    std::array<int, 1> fds{serial.PollFd()};
    door.Os.Sys.Wait(fds, door.Os.Sys.MsToTicks(EncodingAnswerTicks - TicksSince(door, start)));
  }
  answers.Flush();
  return answers;
}

// Whether the encoding is to be asked; settles it where it is not.
bool EncodingToAsk(Door& door) {
  CallerEmulation& caller = OutputOf(door).Emulation;
  // A local call has no caller's terminal: nothing is converted for it.
  if (CallOf(door).Call.KitPortMode < 0) caller.Encoding = CallerEncoding::Cp437;
  if (caller.Encoding != CallerEncoding::Auto) return false;
  caller.Encoding = CallerEncoding::Cp437;
  return caller.Level == 1;
}

}  // namespace

void SettleCallerTerminal(Door& door) {
  Exchange ask;
  ask.Encoding = EncodingToAsk(door);
  bool remote = CallOf(door).Call.KitPortMode >= 0;
  bool sizeOpen = remote && !KnownCallerSize(door).Known();
  ask.Stream = sizeOpen && door.Os.Serial.CallerScreenPending();
  // Plain and AVATAR callers are never asked: the request is ANSI's.
  ask.Corner = sizeOpen && OutputOf(door).Emulation.Level == 1 && !BoardGivesSize(door);
  if (!ask.Encoding && !ask.Corner && !ask.Stream) {
    SettleCallerSize(door, {});
    return;
  }
  std::string question;
  if (ask.Corner) question += CornerQuestion;
  if (ask.Corner && !ask.Encoding) question += CornerRestore;
  if (ask.Encoding) question += EncodingQuestion;
  SendRaw(door, question);
  Answers answers = ReadAnswers(door, ask);
  if (ask.Encoding && MovedPerCharacter(answers, ask.Corner ? 1 : 0)) {
    OutputOf(door).Emulation.Encoding = CallerEncoding::Utf8;
  }
  if (ask.Encoding) SendRaw(door, ask.Corner ? std::string(EncodingWipe) + std::string(CornerRestore) : std::string(EncodingWipe));
  HoldCallerBytes(door, answers.Kept);
  platform::ScreenSize corner;
  if (ask.Corner && answers.Count() > 0) corner = {answers.At(0).Col, answers.At(0).Row};
  SettleCallerSize(door, corner);
}

}  // namespace doorkit
