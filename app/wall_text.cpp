#include "app/wall_text.h"

#include "platform/cp437_utf8.h"

namespace scrawlx {

std::string WallLineFromFile(std::string line) {
  std::string cp437;
  if (platform::Utf8LineToCp437(line, cp437)) return cp437;
  return line;
}

}  // namespace scrawlx
