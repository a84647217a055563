/*
 * Runs an input field whose shape comes from a mask, one key at a time. The field is first drawn
 * with blanks at its places and literals between them, and the result string is filled with the
 * same characters. From then on the position, the cursor on the screen and the result have to stay
 * in step, or later keys would land in the wrong column. The outer loop steps over literals, waits
 * for a key and hands it to Act, which edits, moves or tests for the end.
 */
#include "doorkit/prompts/masked_input.h"

#include "doorkit/call/key_input.h"
#include "doorkit/call/key_input_internal.h"
#include "doorkit/call/watchdogs.h"
#include "doorkit/output/output_path.h"
#include "doorkit/prompts/masked_input_internal.h"
#include "doorkit/prompts/text_utils.h"

namespace doorkit {
namespace {

constexpr std::string_view PlaceCharacters = "9xXaA";

// Position p is character p - 1 of both the mask and the result. MaskAt and ResultAt check no
// bounds, so callers keep the position within the mask.
struct Field {
  std::string_view Mask;
  std::string& Result;
  int Position = 1;  // 1 .. mask length + 1

  int Length() const { return static_cast<int>(Mask.size()); }
  char MaskAt(int position) const { return Mask[static_cast<size_t>(position - 1)]; }
  char& ResultAt(int position) { return Result[static_cast<size_t>(position - 1)]; }
  bool IsPlace(int position) const { return MaskPlace(Mask, position) == 1; }
};

bool InRange(const std::string& key, char low, char high) {
  return key >= std::string(1, low) && key <= std::string(1, high);
}

// The key as stored at a place of mask character m, or empty when it does
// not fit there. A control byte fits nowhere: echoed, it would act on the
// caller's terminal and the local screen.
std::string Fitted(char m, const std::string& key) {
  auto b = static_cast<uint8_t>(key[0]);
  if (b < 32 || b == 127) return {};
  switch (m) {
    case '9': return InRange(key, '0', '9') ? key : std::string();
    case 'x': return key;
    case 'X': return UpperText(key);
    // The range is A to Z alone: the CP437 byte 0x82 becomes 0x90 in upper case, which is above
    // 'Z', and is refused.
    case 'a': return InRange(UpperText(key), 'A', 'Z') ? key : std::string();
    case 'A': return InRange(UpperText(key), 'A', 'Z') ? UpperText(key) : std::string();
    default: return {};
  }
}

void Backspace(Door& door, Field& f) {
  // Literals on the way are passed without being erased: in "(999) 999" a backspace at position 7
  // passes 6 and 5 and blanks the digit at 4.
  while (f.Position > 1) {
    --f.Position;
    if (f.IsPlace(f.Position)) {
      DoorRubout(door, 1);
      f.ResultAt(f.Position) = ' ';
      return;
    }
    DoorCursorBack(door, 1);
  }
}

void StepLeft(Door& door, Field& f) {
  while (f.Position > 1) {
    --f.Position;
    DoorCursorBack(door, 1);
    if (f.IsPlace(f.Position)) return;
  }
}

// A blank marks an unfilled place, so one typed at an "x" place still keeps Enter from ending the
// field.
bool Complete(const Field& f) {
  for (int p = 1; p <= f.Length(); ++p)
    if (f.IsPlace(p) && f.Result[static_cast<size_t>(p - 1)] == ' ') return false;
  return true;
}

// Extended keys (Up, Down, Delete...) are refused at every place: their
// text would echo as a NUL and a letter and store a NUL.
void Type(Door& door, Field& f, const std::string& key) {
  if (f.Position < 1 || f.Position > f.Length() || key.size() != 1) return;
  std::string stored = Fitted(f.MaskAt(f.Position), key);
  if (stored.empty()) return;
  DoorSend(door, stored);
  f.ResultAt(f.Position) = stored[0];
  ++f.Position;
}

// Acts on one key; true when the field is finished.
bool Act(Door& door, Field& f, const std::string& key) {
  if (IsBackspaceKey(key)) {
    Backspace(door, f);
  } else if (key == KeyRight) {
    if (f.Position < f.Length()) {
      // This may land on a literal; the loop in DoorMaskedInput then moves on to the next place.
      ++f.Position;
      DoorCursorForward(door, 1);
    }
  } else if (key == KeyLeft) {
    StepLeft(door, f);
  } else if (key == "\r") {
    return Complete(f);
  } else if (key == KeyHome) {
    if (f.Position > 1) DoorCursorBack(door, f.Position - 1);
    f.Position = 1;
  } else if (key == KeyEnd && f.Length() > 0) {
    if (f.Position < f.Length()) DoorCursorForward(door, f.Length() - f.Position);
    else if (f.Position > f.Length()) DoorCursorBack(door, 1);
    f.Position = f.Length();
  } else {
    Type(door, f, key);
  }
  return false;
}

}  // namespace

int MaskPlace(std::string_view mask, int position) {
  // Past the end counts as a place so that the literal loop in DoorMaskedInput stops there instead
  // of reading beyond the mask.
  if (position < 1 || position > static_cast<int>(mask.size())) return 1;
  return PlaceCharacters.find(mask[static_cast<size_t>(position - 1)]) != std::string_view::npos;
}

void DoorMaskedInput(Door& door, std::string_view mask, std::string& result, EscapeKey escape) {
  result.clear();
  for (int p = 1; p <= static_cast<int>(mask.size()); ++p) {
    char shown = MaskPlace(mask, p) ? ' ' : mask[static_cast<size_t>(p - 1)];
    DoorSend(door, std::string(1, shown));
    result.push_back(shown);
  }
  if (!mask.empty()) DoorCursorBack(door, static_cast<int>(mask.size()));
  Field f{mask, result};
  for (;;) {
    while (!f.IsPlace(f.Position)) {
      DoorSend(door, std::string(1, f.MaskAt(f.Position)));
      ++f.Position;
    }
    std::string key;
    do {
      DoorWaitInput(door);
      key = DoorReadKeyOrEscape(door);
      if (key == "\x1B" && escape == EscapeKey::Ends) {
        result.clear();
        return;
      }
    } while (key.empty() || key == "\x1B");
    if (Act(door, f, key)) return;
  }
}

std::string DoorMaskedInput(Door& door, std::string_view mask, EscapeKey escape) {
  std::string result;
  DoorMaskedInput(door, mask, result, escape);
  return result;
}

}  // namespace doorkit
