#include "app/wall_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "app/fexist.h"
#include "app/post_text.h"
#include "app/wall_text.h"

namespace scrawlx {
namespace {

std::string FaultText(const std::string& path, std::string_view what, int error) {
  return path + ": " + std::string(what) + ": " + std::strerror(error);
}

// The wall file as it is named on disk (in any letter case), followed
// through symbolic links to the file they stand for.
std::string WallTarget() {
  std::optional<std::string> name = platform::FindFileMatch(WallFileName);
  if (!name) name = platform::ResolvePath(WallFileName);  // a directory, say
  std::string target = platform::FollowLinks(name.value_or(std::string(WallFileName)));
  return target.empty() ? name.value_or(std::string(WallFileName)) : target;
}

// The lines as far as they could be read, and the errno value that
// stopped the reading (0 when none did; a missing file is no error).
std::pair<WallLines, int> ReadWallAt(const std::string& path) {
  WallLines lines;
  platform::TextFile file(path);
  const platform::LineRules rules{.CrEnds = true, .MaxBytes = WallLineReadBytes};
  for (std::string& line : lines) {
    if (!file.ReadLine(line, rules)) break;
    line = WallLineFromFile(line);
  }
  return {std::move(lines), file.Error() == ENOENT ? 0 : file.Error()};
}

// Writes `wall` over the wall file, in UTF-8; the directory lock is held.
// 0 when done, else the errno value of what failed.
int Replace(const std::string& path, const WallLines& wall, platform::Flush flush = platform::Flush::All) {
  platform::RemoveStaleTemps(path);
  WallLines stored;
  for (size_t i = 0; i < wall.size(); ++i) stored[i] = WallLineToFile(wall[i]);
  return platform::ReplaceTextFile(path, std::span<const std::string>(stored), flush);
}

std::string LockFault(const std::string& path, int error, int waitMs, std::string_view whatFailed) {
  const std::string what(whatFailed);
  if (error == ETIMEDOUT)
    return path + ": " + what + ": its directory stayed locked for " + std::to_string(waitMs / 1000) + " s";
  if (error == EINTR) return path + ": " + what + ": the door was stopped while waiting for the lock";
  return FaultText(path, what + ": cannot lock its directory", error);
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
  // A directory or some other file of that name is no missing wall; a link
  // that leads nowhere yet is made good at its target.
  if (platform::ResolvePath(WallFileName)) return;
  std::string target = WallTarget();
  platform::DirectoryLock lock(platform::DirectoryOf(target));
  // Another node may have made it while this one waited for the lock.
  if (!lock.Held() || platform::NameTaken(target)) return;
  Replace(target, PlaceholderWall());
}

WallRead ReadWall() {
  const std::string target = WallTarget();
  auto [lines, error] = ReadWallAt(target);
  return {std::move(lines), error ? FaultText(target, "cannot be read", error) : std::string()};
}

std::string WallWriteFault() {
  const std::string target = WallTarget();
  int error = platform::DirectoryWriteError(platform::DirectoryOf(target));
  return error ? FaultText(target, "cannot be written", error) : std::string();
}

WallStore StoreWallLine(std::string_view line, int lockWaitMs) {
  return AddWallLines({[&](const std::string&) { return std::vector<std::string>{std::string(line)}; }}, lockWaitMs);
}

WallStore AddWallLines(const WallAddition& addition, int lockWaitMs) {
  const std::string target = WallTarget();
  const std::string what(addition.What);
  platform::DirectoryLock lock(platform::DirectoryOf(target), lockWaitMs);
  if (!lock.Held()) return {false, LockFault(target, lock.Error(), lockWaitMs, what)};
  std::vector<std::string> added = addition.Take(target);
  if (added.empty()) return {false, {}};
  WallLines old = PlaceholderWall();  // a wall removed meanwhile starts again
  if (platform::NameTaken(target)) {
    auto [lines, error] = ReadWallAt(target);
    if (error) return {false, FaultText(target, what + ": cannot be read", error)};
    old = std::move(lines);
  }
  const size_t count = std::min(added.size(), static_cast<size_t>(WallLineCount));
  WallLines wall;
  for (size_t i = count; i < WallLineCount; ++i) wall[i - count] = std::move(old[i]);
  for (size_t i = 0; i < count; ++i) wall[WallLineCount - count + i] = std::move(added[added.size() - count + i]);
  if (int error = Replace(target, wall, addition.Flush); error != 0) return {false, FaultText(target, what, error)};
  if (addition.Stored) addition.Stored();
  return {true, {}};
}

std::string WallPost(std::string_view text, std::string_view userName) {
  return std::string(text) + " - (" + CleanPost(userName) + ")";
}

}  // namespace scrawlx
