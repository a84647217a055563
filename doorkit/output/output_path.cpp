#include "doorkit/output/output_path.h"

#include <algorithm>
#include <string>

#include "doorkit/output/caller_text.h"
#include "doorkit/output/interpreter.h"
#include "doorkit/output/local_screen.h"
#include "doorkit/output/local_side.h"

namespace doorkit {
namespace {

int Level(const Door& door) { return door.Call.EmulationLevel; }

// The interpreter's share of a write, without drawing the console.
void Interpret(Door& door, std::string_view text) { LocalWrite(door.Screen, door.Terminal, text); }

void SendRepeated(Door& door, std::string_view text, int count) {
  for (int i = 0; i < count; ++i) DoorSend(door, text);
}

// Sends a cursor move. A plain-text caller's backspace moves without
// erasing, where the local interpreter's erases: the row the move starts
// on keeps on the local screen what the caller's screen keeps.
void SendMove(Door& door, const std::string& code) {
  if (code.empty()) return;
  if (TerminalOf(door) != TerminalKind::Plain) {
    DoorSend(door, code);
    return;
  }
  LocalScreen& s = door.Screen;
  const int rowNumber = s.CursorRow;
  const platform::CellSpan row = LocalCells(s, rowNumber, 1, platform::VideoCols);
  const std::string kept(reinterpret_cast<const char*>(row.Cells), static_cast<size_t>(row.Count) * 2);
  DoorSend(door, code);
  std::copy(kept.begin(), kept.end(), LocalCells(s, rowNumber, 1, platform::VideoCols).Cells);
}

}  // namespace

void LocalWrite(Door& door, std::string_view text) {
  Interpret(door, text);
  LocalPresent(door);
}

void LocalPresent(Door& door) { door.Os.Local.Draw(door.Os.Video); }

void DoorSend(Door& door, std::string_view text) {
  door.Os.Serial.SerialSend(ForCaller(door, text));
  Interpret(door, text);
  if (door.AfterSend) door.AfterSend(door, 0);
  LocalPresent(door);
}

void DoorFlush(Door& door) { door.Os.Serial.SerialFlush(); }

void DoorSendLine(Door& door, std::string_view text) {
  std::string line(text);
  line += LineEnd;
  DoorSend(door, line);
}

void DoorNewLines(Door& door, int count) { SendRepeated(door, LineEnd, count); }

void DoorRubout(Door& door, int count) { SendRepeated(door, RuboutText, count); }

void DoorClearScreen(Door& door) {
  if (Level(door) == 1) {
    DoorSend(door, ClearText);
  } else {
    DoorSend(door, FormFeedText);
  }
  if (door.AfterSend) door.AfterSend(door, 1);
}

void DoorResetColour(Door& door) {
  if (Level(door) >= 1) DoorSend(door, ResetCode(door));
}

void DoorGotoXY(Door& door, int row, int column) { SendMove(door, GotoCode(door, row, column)); }

void DoorCursorForward(Door& door, int count) { SendMove(door, CursorForwardCode(door, count)); }

void DoorCursorBack(Door& door, int count) { SendMove(door, CursorBackCode(door, count)); }

void DoorColour(Door& door, int foreground, int background) {
  DoorSend(door, ColourCode(door, foreground, background));
}

SavedColour SaveColour(const Door& door) {
  return {door.Screen.Attribute % 16, door.Screen.Attribute / 16};
}

void RestoreColour(Door& door, SavedColour saved) {
  DoorColour(door, saved.Foreground, saved.Background);
}

std::string NumText(int16_t n) { return std::to_string(n); }

void DoorSetEmulation(Door& door, int level) { door.Call.EmulationLevel = level; }

void DoorSetEmulation(Door& door, TerminalKind kind) { door.Call.EmulationLevel = static_cast<int>(kind); }

}  // namespace doorkit
