#pragma once
// Framed boxes in code-page-437 line drawing, with an optional shadow.
#include "doorkit/door.h"

namespace doorkit {

// Style 2: double horizontal lines; 3: double vertical; 4: double all
// round; any other: single. Nothing is drawn for a plain-text caller or a
// frame with left >= right or top >= bottom. The colour is kept.
void DoorBox(Door& door, int left, int top, int right, int bottom, int style, int shadow);

}  // namespace doorkit
