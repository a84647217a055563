#include "doorkit/prompts/edit_keys.h"

#include <cstdint>
#include <string>

#include "doorkit/call/caller_input.h"
#include "doorkit/call/clock_count.h"
#include "doorkit/call/key_input.h"
#include "platform/key_decoder.h"

namespace doorkit {
namespace {

constexpr char Escape = '\x1B';
// How long a sequence may take from its ESC, about a second, and how many
// bytes may follow its "ESC [": far more than any key sends. A caller who
// trickles one gets no more; what follows is read as keys.
constexpr int32_t SequenceTicks = 18;
constexpr int LongestSequence = 32;

EditKey Kind(EditKind kind) { return {kind, 0}; }

EditKey LocalKey(const std::string& key) {
  if (key == KeyLeft) return Kind(EditKind::Left);
  if (key == KeyRight) return Kind(EditKind::Right);
  if (key == KeyHome) return Kind(EditKind::Home);
  if (key == KeyEnd) return Kind(EditKind::End);
  if (key == KeyDelete) return Kind(EditKind::Delete);
  return {};
}

// The next byte of the sequence that began at tick `start`, or -1 when it
// does not come in the sequence's time.
int SequenceByte(Door& door, int32_t start) {
  for (;;) {
    if (CallerByteWaiting(door)) return PeekCallerByte(door);
    if (TicksSince(door, start) >= SequenceTicks || door.Os.Sys.StopRequested()) return -1;
    AwaitCallerByteWatched(door, door.Os.Sys.MsToTicks(1));
  }
}

EditKey FinalKey(char final, int firstParameter) {
  switch (final) {
    case 'D': return Kind(EditKind::Left);
    case 'C': return Kind(EditKind::Right);
    case 'H': return Kind(EditKind::Home);
    case 'F':
    case 'K': return Kind(EditKind::End);
    case '~':
      if (firstParameter == 1 || firstParameter == 7) return Kind(EditKind::Home);
      if (firstParameter == 4 || firstParameter == 8) return Kind(EditKind::End);
      if (firstParameter == 3) return Kind(EditKind::Delete);
      return {};
    default: return {};  // Up, Down, function keys and the rest
  }
}

// ESC [ parameters, intermediates, final. A byte that has no place in a
// sequence ends it unread; the sequence itself is swallowed.
EditKey ControlSequence(Door& door, int32_t start) {
  int first = 0;
  bool inFirst = true;
  for (int n = 0; n < LongestSequence; ++n) {
    int b = SequenceByte(door, start);
    if (b < 0x20 || b > 0x7E) return {};
    ReadCallerByte(door);
    if (b >= 0x40) return FinalKey(static_cast<char>(b), first);
    if (b >= '0' && b <= '9' && inFirst) {
      first = first * 10 + (b - '0');
      if (first > 9999) first = 9999;
    } else {
      inFirst = false;
    }
  }
  return {};
}

EditKey AfterEscape(Door& door) {
  const int32_t start = door.Os.Sys.BiosTicks();
  if (!AwaitCallerByteWatched(door, static_cast<int>(platform::KeyDecoder::EscapeMs))) return Kind(EditKind::Escape);
  int next = PeekCallerByte(door);
  if (next != '[' && next != 'O') return Kind(EditKind::Escape);
  ReadCallerByte(door);
  if (next == '[') return ControlSequence(door, start);
  int final = SequenceByte(door, start);  // ESC O and one letter
  if (final < 0x20 || final > 0x7E) return {};
  ReadCallerByte(door);
  return FinalKey(static_cast<char>(final), 0);
}

}  // namespace

EditKey ReadEditKey(Door& door) {
  std::string key = DoorGetKey(door);
  if (key.size() != 1) return LocalKey(key);
  char c = key[0];
  if (c == '\r') return Kind(EditKind::Enter);
  if (IsBackspaceKey(key)) return Kind(EditKind::Backspace);
  if (c == Escape) return AfterEscape(door);
  auto b = static_cast<uint8_t>(c);
  if (b < 32 || b == 127) return {};
  return {EditKind::Char, c};
}

}  // namespace doorkit
