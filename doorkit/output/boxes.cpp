/*
 * Draws a frame row by row through the door's output calls, then the shadow if one is wanted. The
 * caller's colour is saved before the first frame row and restored last, because the shadow sets
 * its own colour and ends with a reset. The enum overload only converts its arguments for the
 * integer one.
 */
#include "doorkit/output/boxes.h"

#include <string>

#include "doorkit/output/output_parts_internal.h"
#include "doorkit/output/output_path.h"
#include "doorkit/output/output_path_internal.h"

namespace doorkit {
namespace {

struct FramePieces {
  char TopLeft, Horizontal, TopRight, BottomRight, BottomLeft, Vertical;
};

// A style number outside 2 to 4 gets the single-line frame.
FramePieces PiecesOf(int style) {
  switch (style) {
    case 2: return {'\xD5', '\xCD', '\xB8', '\xBE', '\xD4', '\xB3'};
    case 3: return {'\xD6', '\xC4', '\xB7', '\xBD', '\xD3', '\xBA'};
    case 4: return {'\xC9', '\xCD', '\xBB', '\xBC', '\xC8', '\xBA'};
    default: return {'\xDA', '\xC4', '\xBF', '\xD9', '\xC0', '\xB3'};
  }
}

constexpr char FullBlock = '\xDB';

// With left 10 and right 20, the side strip fills columns 21 and 22, and the bottom strip's 11
// blocks run from column 12 to 22, so the two meet at the corner.
void DrawShadow(DoorOutput& door, int left, int top, int right, int bottom) {
  DoorColour(door, 8, 0);
  for (int row = top + 1; row <= bottom; ++row) {
    DoorGotoXY(door, row, right + 1);
    DoorSend(door, std::string(2, FullBlock));
  }
  DoorGotoXY(door, bottom + 1, left + 2);
  DoorSendLine(door, std::string(static_cast<size_t>(right - left + 1), FullBlock));
  DoorSend(door, ResetCode(door));
}

}  // namespace

void DoorBox(DoorOutput& door, int left, int top, int right, int bottom, int style, int shadow) {
  if (OutputOf(door).Emulation.Level < 1 || left >= right || top >= bottom) return;
  const FramePieces p = PiecesOf(style);
  // Columns between the corners: left 10 and right 20 leave 9. The check above keeps this from
  // going below zero before the cast.
  const auto inside = static_cast<size_t>(right - left - 1);
  DoorGotoXY(door, top, left);
  const SavedColour colour = SaveColour(door);
  DoorSendLine(door, p.TopLeft + std::string(inside, p.Horizontal) + p.TopRight);
  const std::string innerRow = p.Vertical + std::string(inside, ' ') + p.Vertical;
  // Each row starts in column 1, after the line end of the one above.
  for (int row = top + 1; row < bottom; ++row)
    DoorSendLine(door, CursorForwardCode(door, left - 1) + innerRow);
  DoorGotoXY(door, bottom, left);
  DoorSendLine(door, p.BottomLeft + std::string(inside, p.Horizontal) + p.BottomRight);
  if (shadow != 0) DrawShadow(door, left, top, right, bottom);
  RestoreColour(door, colour);
}

void DoorBox(DoorOutput& door, int left, int top, int right, int bottom, BoxStyle style, Shadow shadow) {
  DoorBox(door, left, top, right, bottom, static_cast<int>(style), shadow == Shadow::Cast ? 1 : 0);
}

}  // namespace doorkit
