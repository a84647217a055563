/*
 * Assembles one key from whichever keyboard has one, the caller's bytes passing singly through a
 * decoder that lives for that key alone. While ESC is all that came, the wait for more is
 * `escapeMs`. After that, the bytes share one deadline counted from the first, so a slow byte
 * leaves less time for the rest.
 */
#include "doorkit/call/key_reader.h"

#include <cstdint>

#include "doorkit/call/caller_input.h"
#include "doorkit/call/clock_count.h"
#include "doorkit/call/line_io_internal.h"
#include "doorkit/call/status_line.h"
#include "doorkit/call/watchdogs_internal.h"
#include "platform/console.h"
#include "platform/system.h"

namespace doorkit {
namespace {

// How long a sequence may take from its ESC, about a second.
constexpr int32_t SequenceTicks = 18;

// Whether the next byte of the sequence that began at tick `start` came
// in the sequence's time.
bool AwaitSequenceByte(Door& door, int32_t start) {
  for (;;) {
    // Tested before the clock, so a byte already here counts even past the deadline.
    if (CallerByteWaiting(door)) return true;
    if (TicksSince(door, start) >= SequenceTicks || door.Os.Sys.StopRequested()) return false;
    AwaitCallerByteWatched(door, door.Os.Sys.MsToTicks(1));
  }
}

}  // namespace

EitherKey PollEitherKey(Door& door, int escapeMs) {
  StatusUpdate(door, StatusMode::Tick);
  if (DoorKeyWaiting(door)) return {door.Os.Local.ReadKey(), {}};
  return {{}, ReadCallerKey(door, escapeMs)};
}

CallerKey ReadCallerKey(Door& door, int escapeMs) {
  using Step = CallerKeyDecoder::Step;
  CallerKeyDecoder decoder;
  int byte = ReadCallerByte(door);
  if (byte < 0) return {};
  if (decoder.Take(static_cast<uint8_t>(byte)) == Step::Done) return decoder.Key();
  const int32_t start = door.Os.Sys.BiosTicks();
  for (;;) {
    bool came = decoder.OnlyEscape() ? AwaitCallerByteWatched(door, escapeMs) : AwaitSequenceByte(door, start);
    if (!came) return decoder.Key();
    // Peeked at first, because on DoneBefore the byte is not part of this key and must stay in the
    // input for the next read.
    Step step = decoder.Take(static_cast<uint8_t>(PeekCallerByte(door)));
    if (step != Step::DoneBefore) ReadCallerByte(door);
    if (step != Step::More) return decoder.Key();
  }
}

bool AwaitCallerByteWatched(Door& door, int ms) {
  StatusUpdate(door, StatusMode::Tick);
  WatchdogPoll(door);
  return AwaitCallerByte(door, ms);
}

}  // namespace doorkit
