#pragma once
// Wall lines as a sysop's editor may write them: a line of the wall file
// that is valid UTF-8, holds characters above 127 and has every one of them
// in code page 437 is taken as UTF-8; any other line is CP437, as the door
// writes it.
#include <string>

namespace scrawlx {

// The CP437 form of a line read from the wall file.
std::string WallLineFromFile(std::string line);

}  // namespace scrawlx
