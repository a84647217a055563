#pragma once
// Reads keys whole from either keyboard: the console's key texts as its
// decoder gives them, the caller's bytes through CallerKeyDecoder, with
// the waits a caller's sequence may take. Each wait inside a sequence is
// watched as every wait of the kit is, and a sequence is bounded: about a
// second from its ESC and CallerKeyDecoder::LongestSequence bytes, so one
// trickled cannot hold off the time limit or the sysop's keys.
#include <string>

#include "doorkit/call/caller_key_decoder.h"
#include "doorkit/door.h"

namespace doorkit {

// A key of the console (Local, a key text) or of the caller (Caller).
struct EitherKey {
  std::string Local;
  CallerKey Caller;

  bool Empty() const { return Local.empty() && Caller.Type == CallerKey::Kind::None; }
};

// The waiting key, the console's first, or an empty one; waits only for
// the rest of a caller's key once its first byte came. An Escape with no
// byte after it within `escapeMs` is a lone Escape.
EitherKey PollEitherKey(Door& door, int escapeMs);
// The caller's next key read whole, or Kind::None when no byte waits.
CallerKey ReadCallerKey(Door& door, int escapeMs);
// Waits up to `ms` for the caller's next byte, as every wait of the kit
// waits: the status line ticks and the watchdogs poll first, so the time
// limit and the sysop's keys act during it. Whether a byte waits.
bool AwaitCallerByteWatched(Door& door, int ms);

}  // namespace doorkit
