/*
 * Shows prepared texts and files to the caller, and lets keys pause, stop or answer a display. The
 * other show, type and page operations pick a mode number and go through DoorDisplay, except
 * DoorSendFileRaw, which sends lines directly. DoorDisplay sends text in pieces, files by bytes or
 * files by lines, and a Display carries the mode, the key list and the stop flag through these
 * helpers. The key list is both input and result: a listed key that ends the display replaces it.
 */
#include "doorkit/prompts/file_display.h"

#include <optional>

#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/clock_count.h"
#include "doorkit/call/key_input.h"
#include "doorkit/call/line_io_internal.h"
#include "doorkit/call/status_line.h"
#include "doorkit/call/watchdogs.h"
#include "doorkit/output/output_parts_internal.h"
#include "doorkit/output/output_path.h"
#include "doorkit/output/output_path_internal.h"
#include "doorkit/prompts/text_utils.h"
#include "platform/files.h"
#include "platform/system.h"

namespace doorkit {
namespace {

// File keys are looked at between pieces, so a smaller piece makes the display react sooner at the
// cost of more sends.
constexpr size_t PieceSize = 12;
constexpr int TicksPerSecond = 18;

// The regular file a display name stands for, found as DOS finds names.
std::optional<std::string> DisplayFile(std::string_view name) {
  std::optional<std::string> path = platform::ResolvePath(name);
  if (path && platform::IsRegularFile(*path)) return path;
  return std::nullopt;
}

// Keys refers to the string given to DoorDisplay, so writing the stopping key here is what returns
// it.
struct Display {
  int Mode = 0;  // 8 and 9 run as 6 and 7
  std::string& Keys;
  bool Stopped = false;
};

bool PausesAndStops(int mode) { return mode == 6 || mode == 7; }

// Holds the display until the pause time has passed or a key is typed;
// neither that key nor any typed before counts as input.
void Pause(Door& door) {
  // With the default of 15 seconds the limit is 15 * 18 = 270 ticks. The first flush is needed
  // because a key already waiting would end the pause at once; the second drops the key that ended
  // it.
  const int32_t start = door.Os.Sys.BiosTicks();
  const int32_t limit = door.Settings.Number(NumberId::PauseSeconds) * TicksPerSecond;
  FlushInput(door);
  while (!InputWaiting(door) && TicksSince(door, start) < limit)
    WaitForEvent(door, limit - TicksSince(door, start));
  FlushInput(door);
}

// Takes one key off the input and acts on it by mode. In modes 6 and 7 only the pause and stop
// keys count and the key list is not looked at; in the others a listed key stops the display. Keys
// are compared in upper case, so the pause and stop settings must be upper case too.
void HandleKey(Door& door, Display& d) {
  const std::string key = UpperText(DoorGetKey(door));
  if (PausesAndStops(d.Mode)) {
    if (key == door.Settings.Text(TextId::PauseKeyText)) {
      Pause(door);
    } else if (d.Mode == 6 && key == door.Settings.Text(TextId::StopKeyText)) {
      d.Stopped = true;
    }
    return;
  }
  // The empty test is needed because find gives position 0 for an empty string, which would count
  // as a match.
  if (!key.empty() && d.Keys.find(key) != std::string::npos) {
    d.Stopped = true;
    d.Keys = key;
  }
}

void HandleKeyWhileSending(Door& door, Display& d) {
  if (CallOf(door).Call.DisplayKeysEnabled == 1 && InputWaiting(door)) HandleKey(door, d);
}

// Only a listed key ends this loop, so callers must check first that the list is not empty.
void WaitForListedKey(Door& door, Display& d) {
  while (!d.Stopped) {
    DoorWaitInput(door);
    HandleKey(door, d);
  }
}

void SendInPieces(Door& door, std::string_view text) {
  for (size_t at = 0; at < text.size(); at += PieceSize) DoorSend(door, text.substr(at, PieceSize));
}

void SendBytes(Door& door, const std::string& path, Display& d) {
  platform::TextFile file(path);
  char piece[PieceSize];
  while (!d.Stopped) {
    const size_t got = file.ReadBytes(piece);
    // Zero bytes mark the end of the file; a last piece shorter than 12 is sent at its own length.
    if (got == 0) break;
    DoorSend(door, std::string_view(piece, got));
    HandleKeyWhileSending(door, d);
  }
}

// The page prompt; false when the caller answers no.
bool AskMore(Door& door) {
  // Enter is always in the key list, so the prompt always waits, and it counts as yes without
  // being echoed. Only an answer equal to MoreNoText ends the listing.
  const DoorCall& s = door.Settings;
  const std::string answer = DoorShowText(door, s.Text(TextId::MorePromptText),
                                          s.Text(TextId::MoreYesText) + s.Text(TextId::MoreNoText) + "\r",
                                          TextEnd::WaitForKey);
  if (answer != "\r") DoorSend(door, UpperText(answer));
  DoorSend(door, s.Text(TextId::MoreEraseText));
  return answer != s.Text(TextId::MoreNoText);
}

void SendPaged(Door& door, const std::string& path, Display& d) {
  platform::TextFile file(path);
  const int pageLength = CallOf(door).Call.ScreenRows;
  int counter = 2;
  std::string line;
  while (!d.Stopped && file.ReadLine(line)) {
    if (++counter == pageLength) {
      counter = 1;
      if (!AskMore(door)) return;
    }
    DoorSendLine(door, line);
    HandleKeyWhileSending(door, d);
  }
}

}  // namespace

// Modes up to 3 treat `text` as the text itself, higher ones as a file name. The list is put in
// upper case at once, so that is what the caller gets back when no listed key was typed, even for
// a missing file.
void DoorDisplay(Door& door, std::string_view text, int mode, std::string& keys) {
  keys = UpperText(keys);
  StatusUpdate(door, StatusMode::Tick);
  Display d{mode, keys};
  if (mode <= 3) {
    SendInPieces(door, text);
    if (mode == 1 && !keys.empty()) WaitForListedKey(door, d);
    return;
  }
  std::optional<std::string> path = DisplayFile(text);
  if (!path) {
    MissingFileNotice(door);
    return;
  }
  if (mode == 6 || mode == 8) DoorSendLine(door, door.Settings.Text(TextId::FileIntroText));
  if (mode == 7 || mode == 9) DoorSendLine(door, door.Settings.Text(TextId::FileIntroAltText));
  if (mode >= 8) {
    // Paging differs only in how the file is sent, so HandleKey can treat 8 as 6 and 9 as 7.
    d.Mode = mode == 8 ? 6 : 7;
    SendPaged(door, *path, d);
    return;
  }
  SendBytes(door, *path, d);
  // An empty list has no key that could end the wait.
  if (!d.Stopped && mode == 4 && !keys.empty()) WaitForListedKey(door, d);
}

void DoorShowScreenFile(Door& door, std::string_view base, std::string_view keys,
                        std::string& result, int waitFlag) {
  std::string name = std::string(base) + ".ANS";
  if (OutputOf(door).Emulation.Level == 0 || !DisplayFile(name)) {
    name = std::string(base) + ".ASC";
    if (!DisplayFile(name)) {
      MissingFileNotice(door);
      return;
    }
  }
  // DoorDisplay writes the key into its list, so it gets a copy. When neither file exists `result`
  // keeps its old value; the returning form below starts with an empty one.
  std::string copy(keys);
  DoorDisplay(door, name, waitFlag <= 0 ? 4 : 5, copy);
  result = copy;
}

// Only flag 1 withholds the stop key here, while DoorPageFile withholds it for any flag but 0: a
// flag of 2 offers it here and not there.
void DoorTypeFile(Door& door, std::string_view name, int flag) {
  DoorTypeFile(door, name, flag == 1 ? StopKey::Withheld : StopKey::Offered);
}

void DoorPageFile(Door& door, std::string_view name, int flag) {
  DoorPageFile(door, name, flag != 0 ? StopKey::Withheld : StopKey::Offered);
}

void DoorShowText(Door& door, std::string_view text, std::string_view keys, std::string& result,
                  int kind) {
  result = DoorShowText(door, text, keys, kind == 0 ? TextEnd::WaitForKey : TextEnd::ShowOnly);
}

std::string DoorDisplay(Door& door, std::string_view text, DisplayMode mode, std::string_view keys) {
  std::string key(keys);
  DoorDisplay(door, text, static_cast<int>(mode), key);
  return key;
}

std::string DoorShowScreenFile(Door& door, std::string_view base, std::string_view keys, ScreenEnd end) {
  std::string result;
  DoorShowScreenFile(door, base, keys, result, end == ScreenEnd::Wait ? 0 : 1);
  return result;
}

// The empty key list is enough, as these modes take their keys from the settings.
void DoorTypeFile(Door& door, std::string_view name, StopKey stop) {
  DoorDisplay(door, name, stop == StopKey::Offered ? DisplayMode::FileWithStop : DisplayMode::FileWithoutStop, "");
}

void DoorPageFile(Door& door, std::string_view name, StopKey stop) {
  DoorDisplay(door, name, stop == StopKey::Offered ? DisplayMode::PagedWithStop : DisplayMode::PagedWithoutStop, "");
}

std::string DoorShowText(Door& door, std::string_view text, std::string_view keys, TextEnd end) {
  return DoorDisplay(door, text, end == TextEnd::WaitForKey ? DisplayMode::TextThenWait : DisplayMode::Text, keys);
}

void DoorSendFileRaw(Door& door, std::string_view name) {
  std::optional<std::string> path = DisplayFile(name);
  if (!path) {
    MissingFileNotice(door);
    return;
  }
  // The file is looked up first, so a local call still gets the notice for a missing file, though
  // nothing would be sent.
  if (CallOf(door).Call.LocalCall != 0) return;
  platform::TextFile file(*path);
  std::string line;
  while (file.ReadLine(line)) SendRaw(door, line + std::string(LineEnd));
}

void DoorSetDisplayKeys(Door& door, int value) { CallOf(door).Call.DisplayKeysEnabled = value; }

// DoorCallFor runs this before a door makes its own changes; calling it again later would undo
// changes to these settings.
void SetDisplayDefaults(DoorCall& call) {
  call.Text(TextId::FileIntroText) = "\f";
  call.Text(TextId::FileIntroAltText) = "\f";
  call.Text(TextId::PauseKeyText) = "P";
  call.Text(TextId::StopKeyText) = "S";
  call.Text(TextId::MorePromptText) = "More Y/N? ";
  call.Text(TextId::MoreYesText) = "Y";
  call.Text(TextId::MoreNoText) = "N";
  call.Text(TextId::MoreEraseText) = std::string(12, '\b');
  call.Text(TextId::MissingFileText) = "\r\n\r\nData file not found.\r\n";
  call.Number(NumberId::PauseSeconds) = 15;
  // At 18 ticks a second, 72 ticks are 4 seconds.
  call.Number(NumberId::MissingFilePauseTicks) = 72;
}

}  // namespace doorkit
