#include "doorkit/output/output_path.h"

#include <array>
#include <string>

#include "doorkit/output/caller_text.h"
#include "doorkit/output/local_screen.h"

namespace doorkit {
namespace {

// ANSI colour texts by PC colour number: the ANSI order differs from the PC's.
constexpr std::array<std::string_view, 8> ForegroundText{
    "\x1B[30m", "\x1B[34m", "\x1B[32m", "\x1B[36m", "\x1B[31m", "\x1B[35m", "\x1B[33m", "\x1B[37m"};
constexpr std::array<std::string_view, 8> BackgroundText{
    "\x1B[40m", "\x1B[44m", "\x1B[42m", "\x1B[46m", "\x1B[41m", "\x1B[45m", "\x1B[43m", "\x1B[47m"};

int Level(const Door& door) { return door.Call.EmulationLevel; }

// The interpreter's share of a write, without drawing the console.
void Interpret(Door& door, std::string_view text) { LocalWrite(door.Screen, door.Terminal, text); }

std::string AvatarGoto(int row, int column) {
  return {'\x16', '\x08', static_cast<char>(row), static_cast<char>(column)};
}

void SendRepeated(Door& door, std::string_view text, int count) {
  for (int i = 0; i < count; ++i) DoorSend(door, text);
}

std::string AnsiColour(const Door& door, int foreground, int background) {
  int current = door.Screen.Attribute;
  int currentFg = current % 16;
  int currentBg = (current / 16) % 16;
  std::string code;
  if (foreground != currentFg) {
    if (currentFg < 8 && foreground >= 8) {
      code += BoldText;
    } else if (currentFg >= 8 && foreground < 8) {
      code += ResetText;
      currentBg = 0;  // the reset has cleared the caller's background too
    }
    code += ForegroundText[foreground & 7];
  }
  if (background != currentBg) code += BackgroundText[background & 7];
  return code;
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
  if (Level(door) >= 1) DoorSend(door, ResetText);
}

void DoorGotoXY(Door& door, int row, int column) {
  if (Level(door) >= 2) {
    DoorSend(door, AvatarGoto(row, column));
  } else if (Level(door) == 1) {
    DoorSend(door, "\x1B[" + NumText(static_cast<int16_t>(row)) + ";" +
                       NumText(static_cast<int16_t>(column)) + "H");
  } else {
    // Plain text can only move forward: line ends down, then blanks right.
    DoorNewLines(door, row - door.Screen.CursorRow);
    int blanks = column - door.Screen.CursorCol;
    if (blanks > 0) DoorSend(door, std::string(static_cast<size_t>(blanks), ' '));
  }
}

void DoorCursorForward(Door& door, int count) {
  DoorSend(door, "\x1B[" + std::to_string(count) + "C");
}

void DoorCursorBack(Door& door, int count) {
  DoorSend(door, "\x1B[" + std::to_string(count) + "D");
}

std::string ColourCode(const Door& door, int foreground, int background) {
  if (Level(door) >= 2) {
    int attribute = background * 16 + foreground;
    if (attribute == door.Screen.Attribute) return {};
    return std::string{'\x16', '\x01', static_cast<char>(attribute & 0xFF)};
  }
  if (Level(door) == 1) return AnsiColour(door, foreground, background);
  return {};
}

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

std::string CentreText(const Door& door, std::string_view text) {
  int h = (80 - static_cast<int>(text.size())) / 2;
  std::string out;
  // A text of 79 columns or more has no room to move: it starts at column 1.
  if (Level(door) >= 2) {
    out = AvatarGoto(door.Screen.CursorRow, h < 1 ? 1 : h);
  } else if (Level(door) == 1) {
    if (h >= 1) out = "\x1B[" + NumText(static_cast<int16_t>(h - 1)) + "C";
  } else {
    out = "\r" + std::string(static_cast<size_t>(h < 0 ? 0 : h), ' ');
  }
  out += text;
  return out;
}

void DoorSetEmulation(Door& door, int level) { door.Call.EmulationLevel = level; }

}  // namespace doorkit
