#include "doorkit/output/terminal_codes.h"

#include <algorithm>
#include <array>

#include "doorkit/output/output_parts_internal.h"

namespace doorkit {
namespace {

constexpr std::string_view AnsiReset = "\x1B[0m";
constexpr std::string_view AnsiBold = "\x1B[1m";
// ANSI colour texts by PC colour number: the ANSI order differs from the PC's.
constexpr std::array<std::string_view, 8> ForegroundText{
    "\x1B[30m", "\x1B[34m", "\x1B[32m", "\x1B[36m", "\x1B[31m", "\x1B[35m", "\x1B[33m", "\x1B[37m"};
constexpr std::array<std::string_view, 8> BackgroundText{
    "\x1B[40m", "\x1B[44m", "\x1B[42m", "\x1B[46m", "\x1B[41m", "\x1B[45m", "\x1B[43m", "\x1B[47m"};
constexpr int LastColumn = 80;

std::string AvatarAttribute(int attribute) { return {'\x16', '\x01', static_cast<char>(attribute & 0xFF)}; }

std::string AvatarGotoCode(int row, int column) {
  return {'\x16', '\x08', static_cast<char>(row), static_cast<char>(column)};
}

std::string AnsiColour(const DoorOutput& door, int foreground, int background) {
  int current = OutputOf(door).Screen.Attribute;
  int currentFg = current % 16;
  int currentBg = (current / 16) % 16;
  std::string code;
  if (foreground != currentFg) {
    if (currentFg < 8 && foreground >= 8) {
      code += AnsiBold;
    } else if (currentFg >= 8 && foreground < 8) {
      code += AnsiReset;
      currentBg = 0;  // the reset has cleared the caller's background too
    }
    code += ForegroundText[foreground & 7];
  }
  if (background != currentBg) code += BackgroundText[background & 7];
  return code;
}

// The characters the local screen shows on `row` from column `from` up to
// (not including) `to`: sent again, they move a plain-text caller's cursor
// over them and leave its screen as it was. A control glyph goes as a blank.
std::string ShownCharacters(const DoorOutput& door, int row, int from, int to) {
  std::string text;
  const platform::CellSpan cells = platform::VideoCells(*OutputOf(door).Screen.Video, row, from, to - from);
  for (int i = 0; i < cells.Count; ++i) {
    const uint8_t b = cells.Cells[i * 2];
    text.push_back(b < 32 || b == 127 ? ' ' : static_cast<char>(b));
  }
  return text;
}

// A plain-text caller's cursor goes down by line ends and left by
// backspaces (which move it without erasing, as the rubout's blank shows);
// it cannot go up.
std::string PlainGoto(const DoorOutput& door, int row, int column) {
  const LocalScreen& s = OutputOf(door).Screen;
  row = std::min(row, s.WindowBottom);  // a line end on the bottom row would scroll
  column = std::clamp(column, s.WindowLeft, std::min(s.WindowRight, LastColumn));
  if (row < s.CursorRow) return {};
  std::string code;
  int from = s.CursorCol;
  if (row > s.CursorRow) {
    for (int i = s.CursorRow; i < row; ++i) code += "\r\n";
    from = s.WindowLeft;
  }
  if (column > from) code += ShownCharacters(door, row, from, column);
  if (column < from) code.append(static_cast<size_t>(from - column), '\b');
  return code;
}

// Column `column` of the cursor's row, pulled to the screen's edges.
std::string GotoColumn(const DoorOutput& door, int column) {
  return GotoCode(door, OutputOf(door).Screen.CursorRow, std::clamp(column, 1, LastColumn));
}

}  // namespace

TerminalKind TerminalOf(const DoorOutput& door) {
  int level = OutputOf(door).Emulation.Level;
  return level >= 2 ? TerminalKind::Avatar : level == 1 ? TerminalKind::Ansi : TerminalKind::Plain;
}

std::string ColourCode(const DoorOutput& door, int foreground, int background) {
  switch (TerminalOf(door)) {
    case TerminalKind::Avatar: {
      int attribute = background * 16 + foreground;
      return attribute == OutputOf(door).Screen.Attribute ? std::string() : AvatarAttribute(attribute);
    }
    case TerminalKind::Ansi: return AnsiColour(door, foreground, background);
    case TerminalKind::Plain: break;
  }
  return {};
}

std::string ResetCode(const DoorOutput& door) {
  switch (TerminalOf(door)) {
    case TerminalKind::Avatar: return AvatarAttribute(7);
    case TerminalKind::Ansi: return std::string(AnsiReset);
    case TerminalKind::Plain: break;
  }
  return {};
}

std::string GotoCode(const DoorOutput& door, int row, int column) {
  switch (TerminalOf(door)) {
    case TerminalKind::Avatar: return AvatarGotoCode(row, column);
    case TerminalKind::Ansi: return "\x1B[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    case TerminalKind::Plain: break;
  }
  return PlainGoto(door, row, column);
}

std::string CursorForwardCode(const DoorOutput& door, int count) {
  if (count <= 0) return {};
  if (TerminalOf(door) == TerminalKind::Ansi) return "\x1B[" + std::to_string(count) + "C";
  return GotoColumn(door, std::min(OutputOf(door).Screen.CursorCol + count, LastColumn));
}

std::string CursorBackCode(const DoorOutput& door, int count) {
  if (count <= 0) return {};
  if (TerminalOf(door) == TerminalKind::Ansi) return "\x1B[" + std::to_string(count) + "D";
  return GotoColumn(door, std::max(OutputOf(door).Screen.CursorCol - count, 1));
}

std::string CentreText(const DoorOutput& door, std::string_view text) {
  int h = (80 - static_cast<int>(text.size())) / 2;
  std::string out;
  // A text of 79 columns or more has no room to move: it starts at column 1.
  if (TerminalOf(door) == TerminalKind::Avatar) {
    out = GotoCode(door, OutputOf(door).Screen.CursorRow, h < 1 ? 1 : h);
  } else if (TerminalOf(door) == TerminalKind::Ansi) {
    // The count of 0 moves one column, as on every ANSI terminal.
    if (h >= 1) out = "\x1B[" + std::to_string(h - 1) + "C";
  } else {
    out = "\r" + std::string(static_cast<size_t>(h < 0 ? 0 : h), ' ');
  }
  out += text;
  return out;
}

}  // namespace doorkit
