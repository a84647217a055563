/*
 * Turns key presses from the local keyboard and the caller into one small set of editing actions
 * for the input fields. ReadEditKey waits for a key, takes the local one first, and sends it
 * through LocalKey or CallerEditKey; single bytes from both meet in ByteKey. A key with no editing
 * meaning comes back as None, so None means a key was used up, not that none came.
 */
#include "doorkit/prompts/edit_keys.h"

#include <cstdint>
#include <string>

#include "doorkit/call/key_input.h"
#include "doorkit/call/key_input_internal.h"
#include "doorkit/call/key_reader.h"
#include "doorkit/call/status_line.h"
#include "doorkit/call/watchdogs.h"
#include "platform/key_decoder.h"

namespace doorkit {
namespace {

constexpr char Escape = '\x1B';

EditKey Kind(EditKind kind) { return {kind, 0}; }

// Enter, Backspace and Escape are tested first, because the range check below would turn control
// bytes into None. The cast matters where char is signed: byte 0x84 would be -124 and count as
// below 32, but as 132 it passes as a character.
EditKey ByteKey(char c) {
  if (c == '\r') return Kind(EditKind::Enter);
  if (IsBackspaceKey(std::string(1, c))) return Kind(EditKind::Backspace);
  if (c == Escape) return Kind(EditKind::Escape);
  auto b = static_cast<uint8_t>(c);
  if (b < 32 || b == 127) return {};
  return {EditKind::Char, c};
}

EditKey LocalKey(const std::string& key) {
  if (key.size() == 1) return ByteKey(key[0]);
  if (key == KeyLeft) return Kind(EditKind::Left);
  if (key == KeyRight) return Kind(EditKind::Right);
  if (key == KeyHome) return Kind(EditKind::Home);
  if (key == KeyEnd) return Kind(EditKind::End);
  if (key == KeyDelete) return Kind(EditKind::Delete);
  return {};
}

// The editing keys of the caller's sequences, CSI and SS3 alike.
EditKey SequenceKey(const CallerKey& key) {
  switch (key.Final) {
    case 'D': return Kind(EditKind::Left);
    case 'C': return Kind(EditKind::Right);
    case 'H': return Kind(EditKind::Home);
    case 'F':
    case 'K': return Kind(EditKind::End);
    case '~':
      // Terminals number these keys differently: ESC [ 1 ~ and ESC [ 7 ~ are both Home, 4 and 8
      // both End.
      if (key.First == 1 || key.First == 7) return Kind(EditKind::Home);
      if (key.First == 4 || key.First == 8) return Kind(EditKind::End);
      if (key.First == 3) return Kind(EditKind::Delete);
      return {};
    default: return {};  // Up, Down, function keys, one cut off and the rest
  }
}

EditKey CallerEditKey(const CallerKey& key) {
  switch (key.Type) {
    case CallerKey::Kind::None: return {};
    case CallerKey::Kind::Byte: return ByteKey(key.Byte);
    case CallerKey::Kind::Escape: return Kind(EditKind::Escape);  // what followed stays unread
    case CallerKey::Kind::Sequence: return SequenceKey(key);
  }
  return {};
}

}  // namespace

EditKey ReadEditKey(Door& door) {
  StatusUpdate(door, StatusMode::Tick);
  for (;;) {
    // The wait can end without a whole key; the poll is then empty and the loop waits again.
    DoorWaitInput(door);
    EitherKey key = PollEitherKey(door, static_cast<int>(platform::KeyDecoder::EscapeMs));
    if (!key.Local.empty()) return LocalKey(key.Local);
    if (!key.Empty()) return CallerEditKey(key.Caller);
  }
}

}  // namespace doorkit
