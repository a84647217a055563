/*
 * Turns console keys and the caller's bytes into key texts, at two levels. DoorPollKey and
 * DoorGetKey hand on the caller's bytes singly, so ESC [ A arrives as three keys. DoorReadKey and
 * DoorReadKeyOrEscape go through PollEitherKey, which gathers the sequence first, and give KeyUp
 * for it. On both paths a waiting console key goes before the caller's bytes.
 */
#include "doorkit/call/key_input.h"

#include "doorkit/call/caller_input.h"
#include "doorkit/call/key_input_internal.h"
#include "doorkit/call/key_reader.h"
#include "doorkit/call/line_io_internal.h"
#include "doorkit/call/status_line.h"
#include "doorkit/call/watchdogs_internal.h"
#include "doorkit/call/watchdogs.h"
#include "platform/console.h"
#include "platform/system.h"

namespace doorkit {
namespace {

constexpr char Escape = '\x1B';

std::string CursorKey(char final) {
  switch (final) {
    case 'A': return KeyUp;
    case 'B': return KeyDown;
    case 'C': return KeyRight;
    case 'D': return KeyLeft;
    case 'H': return KeyHome;
    case 'K': return KeyEnd;
    default: return {};
  }
}

// DoorReadKey's table: the six plain "ESC [ letter" forms; an Escape
// followed at once by a byte that begins no sequence takes that byte with it.
std::string CallerKeyText(Door& door, const CallerKey& key) {
  switch (key.Type) {
    case CallerKey::Kind::None: return {};
    case CallerKey::Kind::Byte: return std::string(1, key.Byte);
    case CallerKey::Kind::Escape:
      if (!key.Followed) return std::string(1, Escape);
      // The decoder left this byte in the input; reading it here drops it, or it would come back
      // as a key of its own on the next call.
      ReadCallerByte(door);
      return {};
    case CallerKey::Kind::Sequence: return key.Introducer == '[' && key.Plain ? CursorKey(key.Final) : std::string{};
  }
  return {};
}

bool IsKeyText(const std::string& key) {
  for (const std::string* k : {&KeyUp, &KeyDown, &KeyRight, &KeyLeft, &KeyHome, &KeyEnd, &KeyDelete}) {
    if (key == *k) return true;
  }
  return false;
}

}  // namespace

std::string DoorPollKey(Door& door) {
  StatusUpdate(door, StatusMode::Tick);
  if (DoorKeyWaiting(door)) return door.Os.Local.ReadKey();
  return ReadRemoteChar(door);
}

std::string DoorGetKey(Door& door) {
  StatusUpdate(door, StatusMode::Tick);
  std::string key;
  while (key.empty()) {
    DoorWaitInput(door);
    key = DoorPollKey(door);
  }
  return key;
}

std::string DoorReadKey(Door& door) {
  std::string key = DoorReadKeyOrEscape(door);
  // A lone Escape from the console is emptied here too, not just the caller's.
  return key.size() == 1 && key[0] == Escape ? std::string() : key;
}

std::string DoorReadKeyOrEscape(Door& door) {
  EitherKey key = PollEitherKey(door, door.Os.Sys.MsToTicks(1));
  // An extended console key outside the table, such as F1 (byte 0 and ';'), is used up and gives
  // the empty text.
  if (key.Local.size() == 2 && !IsKeyText(key.Local)) return {};
  if (!key.Local.empty()) return key.Local;
  return CallerKeyText(door, key.Caller);
}

int InputWaiting(Door& door) {
  WatchdogPoll(door);
  return InputReady(door);
}

int InputWithin(Door& door, int ticks) {
  for (int i = 0; i < ticks; ++i) {
    // The wait comes before the test, so zero or negative `ticks` returns 0 without looking.
    WaitTicks(door, 1);
    WatchdogPoll(door);
    if (CallerByteWaiting(door) || DoorKeyWaiting(door)) return 1;
  }
  return 0;
}

}  // namespace doorkit
