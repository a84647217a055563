/*
 * Sends text to the caller and mirrors it on the local screen. DoorSend is the one place here that
 * writes to the serial port; line ends, clears, cursor moves and colours build a text and pass it
 * on. Since codes can depend on the local cursor and attribute, the interpreter has to see what is
 * sent before the next code is built.
 */
#include "doorkit/output/output_path.h"

#include <algorithm>
#include <string>

#include "doorkit/output/caller_text.h"
#include "doorkit/output/interpreter.h"
#include "doorkit/output/local_screen.h"
#include "doorkit/output/local_side.h"
#include "doorkit/output/output_parts_internal.h"
#include "doorkit/output/output_path_internal.h"
#include "platform/console.h"
#include "platform/serial.h"

namespace doorkit {
namespace {

int Level(const DoorOutput& door) { return OutputOf(door).Emulation.Level; }

// The interpreter's share of a write, without drawing the console.
void Interpret(DoorOutput& door, std::string_view text) {
  OutputParts& parts = OutputOf(door);
  LocalWrite(parts.Screen, parts.Terminal, text);
}

void SendRepeated(DoorOutput& door, std::string_view text, int count) {
  // Each repeat is a send of its own, so the hook runs after every one.
  for (int i = 0; i < count; ++i) DoorSend(door, text);
}

// Sends a cursor move. A plain-text caller's backspace moves without
// erasing, where the local interpreter's erases: the row the move starts
// on keeps on the local screen what the caller's screen keeps.
void SendMove(DoorOutput& door, const std::string& code) {
  // No code means no move, so neither the caller nor the hook hears of it.
  if (code.empty()) return;
  if (TerminalOf(door) != TerminalKind::Plain) {
    DoorSend(door, code);
    return;
  }
  LocalScreen& s = OutputOf(door).Screen;
  // The row number is kept because the send may move the cursor to another row. Backspaces occur
  // only in a move that stays on its row, since a move down starts again from the window's left
  // column.
  const int rowNumber = s.CursorRow;
  const platform::CellSpan row = LocalCells(s, rowNumber, 1, platform::VideoCols);
  // The span points at the live cells, so the row is copied out before the send, two bytes a cell:
  // glyph and attribute.
  const std::string kept(reinterpret_cast<const char*>(row.Cells), static_cast<size_t>(row.Count) * 2);
  DoorSend(door, code);
  std::copy(kept.begin(), kept.end(), LocalCells(s, rowNumber, 1, platform::VideoCols).Cells);
}

}  // namespace

void LocalWrite(DoorOutput& door, std::string_view text) {
  Interpret(door, text);
  LocalPresent(door);
}

void LocalPresent(DoorOutput& door) { door.Os.Local.Draw(door.Os.Video); }

void DoorSend(DoorOutput& door, std::string_view text) {
  // The caller's text may be encoded differently; the interpreter gets the text as it was passed
  // in.
  door.Os.Serial.SerialSend(ForCaller(door, text));
  Interpret(door, text);
  const SendHooks& hooks = OutputOf(door).Hooks;
  // The hook runs after the interpreter, so it finds the screen up to date, and before the
  // drawing, so what it changes there is drawn too. It may send in turn.
  if (hooks.AfterSend) hooks.AfterSend(SendKind::Text);
  LocalPresent(door);
}

void DoorFlush(DoorOutput& door) { door.Os.Serial.SerialFlush(); }

void DoorSendLine(DoorOutput& door, std::string_view text) {
  std::string line(text);
  // Joined into one send, the text and its line end can't be parted by something the hook sends.
  line += LineEnd;
  DoorSend(door, line);
}

void DoorNewLines(DoorOutput& door, int count) { SendRepeated(door, LineEnd, count); }

void DoorRubout(DoorOutput& door, int count) { SendRepeated(door, RuboutText, count); }

void DoorClearScreen(DoorOutput& door) {
  // Only level 1 gets the ANSI clear; levels 0, 2 and 3 get the form feed.
  if (Level(door) == 1) {
    DoorSend(door, ClearText);
  } else {
    DoorSend(door, FormFeedText);
  }
  const SendHooks& hooks = OutputOf(door).Hooks;
  // DoorSend has already reported this send as Text, so a clear calls the hook twice.
  if (hooks.AfterSend) hooks.AfterSend(SendKind::ClearScreen);
}

void DoorResetColour(DoorOutput& door) {
  if (Level(door) >= 1) DoorSend(door, ResetCode(door));
}

void DoorGotoXY(DoorOutput& door, int row, int column) { SendMove(door, GotoCode(door, row, column)); }

void DoorCursorForward(DoorOutput& door, int count) { SendMove(door, CursorForwardCode(door, count)); }

void DoorCursorBack(DoorOutput& door, int count) { SendMove(door, CursorBackCode(door, count)); }

void DoorColour(DoorOutput& door, int foreground, int background) {
  // An unchanged colour gives an empty code, which still passes through DoorSend and runs the
  // hook.
  DoorSend(door, ColourCode(door, foreground, background));
}

SavedColour SaveColour(const DoorOutput& door) {
  // Attribute 0x9E (158) splits into foreground 14 and background 9, and 9 * 16 + 14 makes 158
  // again.
  return {OutputOf(door).Screen.Attribute % 16, OutputOf(door).Screen.Attribute / 16};
}

void RestoreColour(DoorOutput& door, SavedColour saved) {
  DoorColour(door, saved.Foreground, saved.Background);
}

std::string NumText(int16_t n) { return std::to_string(n); }

// Nothing is sent; the new level decides which codes later calls build.
void DoorSetEmulation(DoorOutput& door, int level) { OutputOf(door).Emulation.Level = level; }

void DoorSetEmulation(DoorOutput& door, TerminalKind kind) { OutputOf(door).Emulation.Level = static_cast<int>(kind); }

}  // namespace doorkit
