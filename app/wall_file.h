#pragma once
// The wall: SCRAWLX.DAT in the working directory, exactly 17 lines, the
// oldest first. Nodes share it, so every change is made under a lock on
// the directory and lands as a whole (a new file renamed over the old).
#include <array>
#include <string>
#include <string_view>

namespace scrawlx {

inline constexpr std::string_view WallFileName = "SCRAWLX.DAT";
inline constexpr int WallLineCount = 17;
using WallLines = std::array<std::string, WallLineCount>;

// 15 vacancies, the credit line and the support line.
WallLines PlaceholderWall();

// Creates the wall with the placeholder lines when it is missing.
void EnsureWallFile();

// The wall's 17 lines; lines the file lacks read as empty.
WallLines ReadWall();

// Drops the oldest line and adds `line` at the end. False when the wall
// could not be rewritten; it is then left as it was.
bool StoreWallLine(std::string_view line);

// A posted line: the caller's text and, in brackets, the name in lower case.
std::string WallPost(std::string_view text, std::string_view userName);

}  // namespace scrawlx
