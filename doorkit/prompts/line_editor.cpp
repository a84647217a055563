#include "doorkit/prompts/line_editor.h"

#include <cstdlib>
#include <string>

#include "doorkit/call/key_input.h"
#include "doorkit/call/watchdogs.h"
#include "doorkit/output/output_path.h"
#include "doorkit/prompts/text_utils.h"

namespace doorkit {
namespace {

constexpr char Enter = '\r';
constexpr char Escape = '\x1B';

// The state of one block edit; entry n of the list is Lines[n - 1].
struct Block {
  std::vector<std::string>& Lines;
  int Stored = 0;
  std::string Current;

  void Finish(std::string text) { Lines[Stored++] = std::move(text); }
};

// Where a line that grew past `width` breaks: the last blank found by
// searching from each start position up to width - 1, 0 when none.
size_t BreakPosition(const std::string& line, int width) {
  size_t found = 0;
  for (int j = 1; j <= width - 1; ++j) {
    size_t at = line.find(' ', static_cast<size_t>(j - 1));
    if (at != std::string::npos) found = at + 1;
  }
  return found;
}

// Moves the line that grew past `width` on to the next row. The breaking
// blank ends the finished line; what follows it, the typed character last,
// is carried. Without a usable blank the line ends as it stood and only
// the typed character is carried. Nothing typed is lost or kept twice.
void Wrap(Door& door, Block& block, int column, int width) {
  std::string& line = block.Current;
  size_t at = BreakPosition(line, width);
  size_t keep = (at != 0 && at < static_cast<size_t>(width)) ? at : line.size() - 1;
  std::string carried = line.substr(keep);
  block.Finish(line.substr(0, keep));
  // The carried text, but for the typed character, is on the screen already.
  std::string shown = carried.substr(0, carried.size() - 1);
  DoorRubout(door, static_cast<int>(shown.size()));
  DoorGotoXY(door, door.Screen.CursorRow + 1, column);
  if (!shown.empty()) DoorSend(door, shown);
  line = std::move(carried);
}

std::string NextBlockKey(Door& door) {
  std::string key;
  do key = DoorGetKey(door);
  while (key.size() == 2);
  return key;
}

}  // namespace

void DoorInputLine(Door& door, std::string_view prompt, std::string& result, int foreground,
                   int background, int maximum) {
  const SavedColour saved = SaveColour(door);
  DoorSend(door, prompt);
  result.clear();
  const bool upper = maximum < 0;
  const size_t limit = static_cast<size_t>(std::abs(maximum));
  DoorColour(door, foreground, background);
  // A field of no width is not painted: the cursor-back would step onto
  // the prompt.
  if (limit > 0)
    DoorSend(door, std::string(limit, ' ') + "\x1B[" + NumText(static_cast<int16_t>(limit)) + "D");
  for (;;) {
    DoorWaitInput(door);
    std::string key = DoorGetKey(door);
    if (key.empty()) continue;
    char c = upper ? UpperChar(key[0]) : key[0];
    if (c == '\0') continue;
    if (c == Enter) {
      RestoreColour(door, saved);
      DoorNewLines(door, 1);
      return;
    }
    if (c == Escape) {
      DoorRubout(door, static_cast<int>(result.size()));
      result.clear();
    } else if (IsBackspaceKey(key)) {
      if (!result.empty()) {
        result.pop_back();
        DoorRubout(door, 1);
      }
    } else if (result.size() < limit) {
      DoorSend(door, std::string(1, c));
      result.push_back(c);
    }
  }
}

void DoorEditLines(Door& door, std::vector<std::string>& lines, int maximumLines, int column,
                   int width, int escapeIgnored) {
  lines.assign(static_cast<size_t>(maximumLines > 0 ? maximumLines : 0), std::string());
  Block block{lines, 0, {}};
  DoorGotoXY(door, door.Screen.CursorRow, column);
  while (block.Stored < maximumLines) {
    std::string key = NextBlockKey(door);
    if (key == std::string(1, Enter)) {
      block.Finish(std::move(block.Current));
      block.Current.clear();
      DoorGotoXY(door, door.Screen.CursorRow + 1, column);
    } else if (IsBackspaceKey(key)) {
      if (!block.Current.empty()) {
        block.Current.pop_back();
        DoorSend(door, "\b");
      }
    } else if (key == std::string(1, Escape)) {
      if (escapeIgnored == 0) {
        block.Finish(std::move(block.Current));
        return;
      }
    } else {
      block.Current += key;
      const auto length = static_cast<int>(block.Current.size());
      if (length > width && block.Stored < maximumLines - 1) Wrap(door, block, column, width);
      DoorSend(door, key);
      if (static_cast<int>(block.Current.size()) >= width && block.Stored == maximumLines - 1) {
        block.Finish(std::move(block.Current));
        return;
      }
    }
  }
}

}  // namespace doorkit
