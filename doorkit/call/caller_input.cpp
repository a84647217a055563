#include "doorkit/call/caller_input.h"

#include <array>

#include "doorkit/call/call_parts_internal.h"
#include "doorkit/output/caller_text.h"
#include "platform/serial.h"
#include "platform/system.h"

namespace doorkit {
namespace {

bool PendingEmpty(const CallerInput& in) { return in.Head >= in.Pending.size(); }

// Bytes let through into the queue: as they are, or a UTF-8 caller's
// characters as CP437 (one without a CP437 form dropped).
void Queue(Door& door, std::string_view bytes) {
  CallerInput& in = CallOf(door).Input;
  if (!CallerSpeaksUtf8(door)) {
    in.Pending += bytes;
    return;
  }
  for (char c : bytes) {
    int32_t code = in.Decoder.Take(static_cast<uint8_t>(c));
    if (code == platform::Utf8Decoder::None) continue;
    int cp437 = code < 0x80 ? code : platform::Cp437HighByte(static_cast<char32_t>(code));
    if (cp437 >= 0) in.Pending += static_cast<char>(cp437);
  }
}

// One raw byte through the terminal's answers into the queue.
void Take(Door& door, uint8_t byte) {
  CallerInput& in = CallOf(door).Input;
  in.Released.clear();
  in.Answers.Take(byte, in.Released);
  if (!in.Released.empty()) Queue(door, in.Released);
}

// What the filter holds when no byte is left to finish it: typed keys (a
// lone Escape, or a key's sequence the caller is still sending).
void ReleaseHeld(Door& door) {
  CallerInput& in = CallOf(door).Input;
  if (!in.Answers.Holding()) return;
  in.Released.clear();
  in.Answers.Release(in.Released);
  Queue(door, in.Released);
}

}  // namespace

bool CallerByteWaiting(Door& door) {
  CallerInput& in = CallOf(door).Input;
  if (!PendingEmpty(in)) return true;
  in.Pending.clear();
  in.Head = 0;
  platform::SerialKit& serial = door.Os.Serial;
  // What the buffer holds and one read from the stream at most: a terminal
  // that answers on and on cannot keep the door here, and a wait after it
  // wakes at once for what the stream still has.
  for (bool read = false; PendingEmpty(in);) {
    if (!serial.HasReceived()) {
      if (read) break;
      read = true;
      serial.Pump();
      if (!serial.HasReceived()) break;
    }
    Take(door, static_cast<uint8_t>(serial.SerialReadChar()));
  }
  if (PendingEmpty(in)) ReleaseHeld(door);
  return !PendingEmpty(in);
}

int ReadCallerByte(Door& door) {
  if (!CallerByteWaiting(door)) return -1;
  CallerInput& in = CallOf(door).Input;
  ++in.Taken;
  return static_cast<uint8_t>(in.Pending[in.Head++]);
}

int PeekCallerByte(Door& door) {
  int byte = ReadCallerByte(door);
  if (byte < 0) return -1;
  CallerInput& in = CallOf(door).Input;
  --in.Taken;  // put back, not taken
  if (in.Head > 0)
    in.Pending[--in.Head] = static_cast<char>(byte);
  else
    in.Pending.insert(in.Pending.begin(), static_cast<char>(byte));
  return byte;
}

bool AwaitCallerByte(Door& door, int ms) {
  if (CallerByteWaiting(door)) return true;
  door.Os.Serial.SerialFlush();  // what the caller is to answer goes out first
  std::array<int, 1> fds{door.Os.Serial.PollFd()};
  door.Os.Sys.Wait(fds, ms);
  return CallerByteWaiting(door);
}

void PurgeCallerInput(Door& door) {
  door.Os.Serial.SerialPurgeInput();
  CallOf(door).Input.Pending.clear();
  CallOf(door).Input.Head = 0;
  CallOf(door).Input.Decoder.Reset();
  CallOf(door).Input.Answers.Reset();
}

void HoldCallerBytes(Door& door, std::string_view raw) {
  CallerInput& in = CallOf(door).Input;
  std::string rest = in.Pending.substr(in.Head);
  in.Pending.clear();
  in.Head = 0;
  Queue(door, raw);
  in.Pending += rest;
}

}  // namespace doorkit
