#include "doorkit/prompts/line_editor.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "doorkit/call/key_input.h"
#include "doorkit/call/repaint.h"
#include "doorkit/call/repaint_internal.h"
#include "doorkit/call/watchdogs.h"
#include "doorkit/output/output_parts_internal.h"
#include "doorkit/output/output_path.h"
#include "doorkit/output/output_path_internal.h"
#include "doorkit/prompts/edit_keys.h"
#include "doorkit/prompts/text_utils.h"

namespace doorkit {
namespace {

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
  DoorGotoXY(door, OutputOf(door).Screen.CursorRow + 1, column);
  if (!shown.empty()) DoorSend(door, shown);
  line = std::move(carried);
}

// A line being edited and the cursor in it (0 .. its length), echoed as
// it changes: what lies right of the cursor is drawn again and the cursor
// brought back.
struct LineCursor {
  std::string& Text;
  size_t At = 0;

  bool AtEnd() const { return At == Text.size(); }

  // Moves the terminal's cursor from column `from` of the text to the cursor.
  void ToHere(Door& door, size_t from) const {
    if (from > At) DoorCursorBack(door, static_cast<int>(from - At));
  }

  // Sends the text from the cursor on and `blanks` blanks, then moves the
  // cursor back to where it was.
  void RedrawRest(Door& door, int blanks) const {
    std::string rest = Text.substr(At) + std::string(static_cast<size_t>(blanks), ' ');
    if (rest.empty()) return;
    DoorSend(door, rest);
    DoorCursorBack(door, static_cast<int>(rest.size()));
  }
  void Insert(Door& door, char c) {
    Text.insert(At++, 1, c);
    DoorSend(door, std::string(1, c));
    RedrawRest(door, 0);
  }
  // Backspace with text right of the cursor.
  void EraseBefore(Door& door) {
    Text.erase(--At, 1);
    DoorSend(door, "\b");
    RedrawRest(door, 1);
  }
  void EraseAt(Door& door) {
    Text.erase(At, 1);
    RedrawRest(door, 1);
  }
  // Left, Right, Home and End; false for any other key.
  bool Move(Door& door, EditKind kind) {
    size_t to = At;
    switch (kind) {
      case EditKind::Left: to = At > 0 ? At - 1 : 0; break;
      case EditKind::Right: to = AtEnd() ? At : At + 1; break;
      case EditKind::Home: to = 0; break;
      case EditKind::End: to = Text.size(); break;
      default: return false;
    }
    if (to < At) DoorCursorBack(door, static_cast<int>(At - to));
    if (to > At) DoorCursorForward(door, static_cast<int>(to - At));
    At = to;
    return true;
  }
};

EditKey NextBlockKey(Door& door) {
  EditKey key;
  do key = ReadEditKey(door);
  while (key.Kind == EditKind::None);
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
  auto paint = [&] {
    DoorColour(door, foreground, background);
    // A field of no width is not painted: the cursor-back would step onto
    // the prompt.
    if (limit > 0) {
      DoorSend(door, std::string(limit, ' '));
      DoorCursorBack(door, static_cast<int>(limit));
    }
  };
  paint();
  LineCursor cursor{result};
  FieldRepaint repaint(door, [&] {
    paint();
    if (!result.empty()) DoorSend(door, result);
    cursor.ToHere(door, result.size());
  });
  for (;;) {
    DoorWaitInput(door);
    EditKey key = ReadEditKey(door);
    if (cursor.Move(door, key.Kind)) continue;
    switch (key.Kind) {
      case EditKind::Enter:
        RestoreColour(door, saved);
        DoorNewLines(door, 1);
        return;
      case EditKind::Escape:
        cursor.Move(door, EditKind::End);
        DoorRubout(door, static_cast<int>(result.size()));
        result.clear();
        cursor.At = 0;
        break;
      case EditKind::Backspace:
        if (cursor.AtEnd() && cursor.At > 0) {
          result.pop_back();
          --cursor.At;
          DoorRubout(door, 1);
        } else if (cursor.At > 0) {
          cursor.EraseBefore(door);
        }
        break;
      case EditKind::Delete:
        if (!cursor.AtEnd()) cursor.EraseAt(door);
        break;
      case EditKind::Char:
        if (result.size() < limit) cursor.Insert(door, upper ? UpperChar(key.Char) : key.Char);
        break;
      default:
        break;
    }
  }
}

void DoorEditLines(Door& door, std::vector<std::string>& lines, int maximumLines, int column,
                   int width, int escapeIgnored) {
  lines.assign(static_cast<size_t>(maximumLines > 0 ? maximumLines : 0), std::string());
  Block block{lines, 0, {}};
  LineCursor cursor{block.Current};
  DoorGotoXY(door, OutputOf(door).Screen.CursorRow, column);
  const int top = OutputOf(door).Screen.CursorRow;
  FieldRepaint repaint(door, [&] {
    for (int i = 0; i <= block.Stored && i < maximumLines; ++i) {
      DoorGotoXY(door, top + i, column);
      const std::string& line = i < block.Stored ? lines[static_cast<size_t>(i)] : block.Current;
      if (!line.empty()) DoorSend(door, line);
    }
    cursor.ToHere(door, block.Current.size());
  });
  while (block.Stored < maximumLines) {
    EditKey key = NextBlockKey(door);
    if (cursor.Move(door, key.Kind)) continue;
    if (key.Kind == EditKind::Enter) {
      block.Finish(std::move(block.Current));
      block.Current.clear();
      cursor.At = 0;
      DoorGotoXY(door, OutputOf(door).Screen.CursorRow + 1, column);
    } else if (key.Kind == EditKind::Backspace) {
      // At the end the character stays shown until it is typed over.
      if (cursor.AtEnd() && cursor.At > 0) {
        block.Current.pop_back();
        --cursor.At;
        DoorSend(door, "\b");
      } else if (cursor.At > 0) {
        cursor.EraseBefore(door);
      }
    } else if (key.Kind == EditKind::Delete) {
      if (!cursor.AtEnd()) cursor.EraseAt(door);
    } else if (key.Kind == EditKind::Escape) {
      if (escapeIgnored == 0) {
        block.Finish(std::move(block.Current));
        return;
      }
    } else if (key.Kind == EditKind::Char && !cursor.AtEnd()) {
      // Inside the line: inserted while it has room, never wrapped.
      if (static_cast<int>(block.Current.size()) < width) cursor.Insert(door, key.Char);
      if (static_cast<int>(block.Current.size()) >= width && block.Stored == maximumLines - 1) {
        block.Finish(std::move(block.Current));
        return;
      }
    } else if (key.Kind == EditKind::Char) {
      const std::string typed(1, key.Char);
      block.Current += typed;
      const auto length = static_cast<int>(block.Current.size());
      if (length > width && block.Stored < maximumLines - 1) Wrap(door, block, column, width);
      DoorSend(door, typed);
      cursor.At = block.Current.size();
      if (static_cast<int>(block.Current.size()) >= width && block.Stored == maximumLines - 1) {
        block.Finish(std::move(block.Current));
        return;
      }
    }
  }
}

std::string DoorInputLine(Door& door, std::string_view prompt, int foreground, int background,
                          int length, LetterCase letters) {
  std::string result;
  length = std::max(length, 0);
  DoorInputLine(door, prompt, result, foreground, background, letters == LetterCase::Upper ? -length : length);
  return result;
}

std::vector<std::string> DoorEditLines(Door& door, int maximumLines, int column, int width, EscapeKey escape) {
  std::vector<std::string> lines;
  DoorEditLines(door, lines, maximumLines, column, width, escape == EscapeKey::Ignored ? 1 : 0);
  return lines;
}

}  // namespace doorkit
