#include "doorkit/call/encoding_question.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "doorkit/call/caller_input.h"
#include "doorkit/call/clock_count.h"
#include "doorkit/call/line_io.h"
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
    if (filter_.Take(b, got_) == platform::TerminalAnswer::CursorReport && count_ < 2)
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
  std::array<CursorPosition, 2> positions_{};
  int count_ = 0;
};

bool MovedPerCharacter(const Answers& answers) {
  if (answers.Count() < 2) return false;
  const CursorPosition &before = answers.At(0), &after = answers.At(1);
  int moved = after.Col - before.Col;
  return after.Row == before.Row && moved >= SampleChars && moved < SampleBytes;
}

// Both reports, or what came before the time ran out or the caller left.
Answers ReadAnswers(Door& door) {
  Answers answers;
  platform::SerialKit& serial = door.Os.Serial;
  serial.SerialFlush();  // the question reaches the caller before the wait for its answer
  const int32_t start = door.Os.Sys.BiosTicks();
  for (;;) {
    // A few kilobytes at a time, so that a caller who never stops sending
    // cannot hold the question past its second.
    for (size_t n = 0; n < EncodingKeptBytes && answers.Count() < 2 && serial.SerialCharsWaiting(); ++n)
      answers.Take(static_cast<uint8_t>(serial.SerialReadChar()));
    if (answers.Count() == 2 || TicksSince(door, start) >= EncodingAnswerTicks) break;
    if (door.Os.Sys.StopRequested() || serial.SerialCarrierLost()) break;
    if (serial.SerialCharsWaiting()) continue;
    std::array<int, 1> fds{serial.PollFd()};
    door.Os.Sys.Wait(fds, door.Os.Sys.MsToTicks(EncodingAnswerTicks - TicksSince(door, start)));
  }
  answers.Flush();
  return answers;
}

}  // namespace

void SettleCallerEncoding(Door& door) {
  CallState& call = door.Call;
  // A local call has no caller's terminal: nothing is converted for it.
  if (call.KitPortMode < 0) call.Encoding = CallerEncoding::Cp437;
  if (call.Encoding != CallerEncoding::Auto) return;
  call.Encoding = CallerEncoding::Cp437;
  if (call.EmulationLevel != 1) return;
  SendRaw(door, EncodingQuestion);
  Answers answers = ReadAnswers(door);
  if (MovedPerCharacter(answers)) call.Encoding = CallerEncoding::Utf8;
  SendRaw(door, EncodingWipe);
  HoldCallerBytes(door, answers.Kept);
}

}  // namespace doorkit
