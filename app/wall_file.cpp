#include "app/wall_file.h"

#include <optional>
#include <span>

#include "app/fexist.h"
#include "doorkit/prompts/text_utils.h"
#include "platform/files.h"

namespace scrawlx {
namespace {

WallLines ReadWallAt(std::string_view path) {
  WallLines wall;
  std::vector<std::string> lines = platform::ReadTextLines(path, WallLineCount);
  for (size_t i = 0; i < lines.size(); ++i) wall[i] = std::move(lines[i]);
  return wall;
}

// Writes `wall` over the wall file; the directory lock is held.
bool Replace(const std::string& path, const WallLines& wall) {
  platform::RemoveStaleTemps(path);
  return platform::ReplaceTextFile(path, std::span<const std::string>(wall));
}

}  // namespace

WallLines PlaceholderWall() {
  WallLines wall;
  for (int i = 0; i < 15; ++i) wall[i] = "\xF0 VACANCY \xF0";
  wall[15] = "scrawlbox lite v2.0L \xC4 by the scrawlbox crew \xC4 free to share, unchanged";
  wall[16] = "support: the scrawl pit \xC4 555-0142 \xC4 open all night, every night";
  return wall;
}

void EnsureWallFile() {
  if (FileExists(WallFileName) == 1) return;
  platform::DirectoryLock lock(".");
  // Another node may have made it while this one waited for the lock.
  if (!lock.Held() || FileExists(WallFileName) == 1) return;
  Replace(std::string(WallFileName), PlaceholderWall());
}

// Reading finds the name in any letter case by itself.
WallLines ReadWall() { return ReadWallAt(WallFileName); }

bool StoreWallLine(std::string_view line) {
  platform::DirectoryLock lock(".");
  if (!lock.Held()) return false;
  // The new wall replaces the file as it is named on disk.
  std::optional<std::string> found = platform::FindFileMatch(WallFileName);
  WallLines old = found ? ReadWallAt(*found) : PlaceholderWall();
  WallLines wall;
  for (int i = 1; i < WallLineCount; ++i) wall[i - 1] = std::move(old[i]);
  wall[WallLineCount - 1] = std::string(line);
  return Replace(found.value_or(std::string(WallFileName)), wall);
}

std::string WallPost(std::string_view text, std::string_view userName) {
  return std::string(text) + " - (" + doorkit::LowerText(userName) + ")";
}

}  // namespace scrawlx
