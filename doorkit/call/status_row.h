#pragma once
// The kit's status row and notices, written straight into the video array.
#include <string_view>

#include "doorkit/door.h"

namespace doorkit {

void StatusClearRows(Door& door);
void StatusMessage(Door& door, std::string_view text);
// Cells past the last one of the screen are dropped.
void DirectWrite(Door& door, std::string_view text, int row, int column, int attribute);
// A text on the status rows in the status colour.
void StatusWrite(Door& door, std::string_view text, int row, int column);

}  // namespace doorkit
