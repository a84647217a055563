#pragma once
// Framed boxes in code-page-437 line drawing, with an optional shadow.
#include "doorkit/output/door_output.h"

namespace doorkit {

// The lines a frame is drawn with; the numbers are the frame style numbers.
enum class BoxStyle : int { Single = 1, DoubleHorizontal = 2, DoubleVertical = 3, Double = 4 };
// Whether a box casts a shadow to its right and below.
enum class Shadow { None, Cast };

// Draws a framed box, blank inside, from column left, row top to column
// right, row bottom; nothing for a plain-text caller or a frame with
// left >= right or top >= bottom. The colour is kept.
void DoorBox(DoorOutput& door, int left, int top, int right, int bottom, BoxStyle style, Shadow shadow);

}  // namespace doorkit
