#include "app/wall_text.h"

#include "doorkit/files/cp437_text.h"

namespace scrawlx {

std::string WallLineFromFile(std::string_view line) {
  // A line that filled the limit may end inside a character; what comes
  // after the limit is past the columns kept anyway.
  if (line.size() >= WallLineReadBytes) line = doorkit::WithoutCutCharacter(line);
  std::string cp437 = doorkit::TextLineAsCp437(line);
  if (cp437.size() > WallLineColumns) cp437.resize(WallLineColumns);
  return cp437;
}

std::string WallLineToFile(std::string_view cp437) {
  return doorkit::Cp437ToUtf8Line(cp437.substr(0, WallLineColumns));
}

}  // namespace scrawlx
