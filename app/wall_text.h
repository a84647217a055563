#pragma once
// The wall's lines as the file holds them. The door keeps CP437 inside and
// writes each line in UTF-8, the UTF-8 form of its CP437 characters. A line
// read is taken as UTF-8 when it is valid UTF-8 that holds characters above
// 127, every one of them in code page 437 (as the door and today's editors
// write it); any other line is CP437, as earlier versions and DOS editors
// wrote it (doorkit::TextLineAsCp437).
#include <string>
#include <string_view>

namespace scrawlx {

// Columns a wall line can show, and so the characters a line keeps.
inline constexpr size_t WallLineColumns = 79;
// Bytes of a wall line that reading takes (the rest is read past, never
// held): room for a line's characters even when each takes four bytes.
inline constexpr size_t WallLineReadBytes = 4 * WallLineColumns;

// The CP437 characters of a line of the wall file, of which reading took
// at most WallLineReadBytes, kept to WallLineColumns of them: a character
// cut short by the limit on bytes is no part of the line.
std::string WallLineFromFile(std::string_view line);

// A line of CP437 characters as the wall file stores it: the first
// WallLineColumns of them, in UTF-8. WallLineFromFile reads it back as
// the same characters, whatever bytes they are.
std::string WallLineToFile(std::string_view cp437);

}  // namespace scrawlx
