#include "doorkit/call/caller_input.h"

#include <array>

#include "doorkit/output/caller_text.h"

namespace doorkit {
namespace {

bool PendingEmpty(const CallerInput& in) { return in.Head >= in.Pending.size(); }

// One raw byte of a UTF-8 caller into the queue, once it ends a character.
void Decode(CallerInput& in, uint8_t byte) {
  int32_t code = in.Decoder.Take(byte);
  if (code == platform::Utf8Decoder::None) return;
  int cp437 = code < 0x80 ? code : platform::Cp437HighByte(static_cast<char32_t>(code));
  if (cp437 >= 0) in.Pending += static_cast<char>(cp437);
}

}  // namespace

bool CallerByteWaiting(Door& door) {
  CallerInput& in = door.Input;
  if (!PendingEmpty(in)) return true;
  in.Pending.clear();
  in.Head = 0;
  platform::SerialKit& serial = door.Os.Serial;
  if (!CallerSpeaksUtf8(door)) return serial.SerialCharsWaiting() != 0;
  while (PendingEmpty(in) && serial.SerialCharsWaiting()) Decode(in, static_cast<uint8_t>(serial.SerialReadChar()));
  return !PendingEmpty(in);
}

int ReadCallerByte(Door& door) {
  if (!CallerByteWaiting(door)) return -1;
  CallerInput& in = door.Input;
  ++in.Taken;
  if (!PendingEmpty(in)) return static_cast<uint8_t>(in.Pending[in.Head++]);
  return door.Os.Serial.SerialReadChar();
}

int PeekCallerByte(Door& door) {
  int byte = ReadCallerByte(door);
  if (byte < 0) return -1;
  CallerInput& in = door.Input;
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
  door.Input.Pending.clear();
  door.Input.Head = 0;
  door.Input.Decoder.Reset();
}

void HoldCallerBytes(Door& door, std::string_view raw) {
  CallerInput& in = door.Input;
  std::string rest = in.Pending.substr(in.Head);
  in.Pending.clear();
  in.Head = 0;
  if (CallerSpeaksUtf8(door)) {
    for (char c : raw) Decode(in, static_cast<uint8_t>(c));
  } else {
    in.Pending.assign(raw);
  }
  in.Pending += rest;
}

}  // namespace doorkit
