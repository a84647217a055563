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
#include "doorkit/files/file_names.h"
#include "doorkit/files/text_files.h"

namespace scrawlx {
namespace {

std::string FaultText(const std::string& path, std::string_view what, int error) {
  return path + ": " + std::string(what) + ": " + std::strerror(error);
}

// The wall file as it is named on disk (in any letter case), followed
// through symbolic links to the file they stand for.
std::string WallTarget() {
  if (doorkit::IsPlainFile(std::string(WallFileName))) return std::string(WallFileName);  // the usual wall
  std::optional<std::string> name = doorkit::FindFileMatch(WallFileName);
  if (!name) name = doorkit::ResolvePath(WallFileName);  // a directory, say
  std::string target = doorkit::FollowLinks(name.value_or(std::string(WallFileName)));
  return target.empty() ? name.value_or(std::string(WallFileName)) : target;
}

// The wall file at `path` (WallTarget's), as far as it could be read.
struct WallFile {
  WallLines Lines;
  int Error = 0;         // the errno value that stopped the reading; a missing file is none
  bool Missing = false;  // nothing has its name
  std::optional<unsigned> Permissions;  // the file's, to keep
};

WallFile ReadWallAt(const std::string& path) {
  WallFile wall;
  doorkit::TextFile file(path, doorkit::NameLookup::AsGiven);
  const doorkit::LineRules rules{.CrEnds = true, .MaxBytes = WallLineReadBytes};
  for (std::string& line : wall.Lines) {
    if (!file.ReadLine(line, rules)) break;
    line = WallLineFromFile(line);
  }
  wall.Missing = file.Error() == ENOENT;
  wall.Error = wall.Missing ? 0 : file.Error();
  if (file.IsOpen()) wall.Permissions = file.Permissions();
  return wall;
}

// Writes `wall` over the wall file, in UTF-8, with `flush`, under `lock`.
// 0 when done, else the errno value of what failed.
int Replace(doorkit::DirectoryLock& lock, const std::string& path, const WallLines& wall, doorkit::Flush flush,
            std::optional<unsigned> permissions) {
  WallLines stored;
  for (size_t i = 0; i < wall.size(); ++i) stored[i] = WallLineToFile(wall[i]);
  return doorkit::ReplaceTextFile(path, std::span<const std::string>(stored), flush, permissions, &lock);
}

// Removes what stores killed midway left beside the wall. A temporary
// being written now belongs to a store that holds the lock, so the lock is
// waited for first, and only when there is anything to remove.
void ClearStaleTemps(const std::string& target) {
  if (!doorkit::TempsExist(target)) return;
  doorkit::DirectoryLock lock(doorkit::DirectoryOf(target));
  if (lock.Held()) doorkit::RemoveStaleTemps(target);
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
  if (FileExists(WallFileName) == 1) {
    ClearStaleTemps(WallTarget());
    return;
  }
  // A directory or some other file of that name is no missing wall; a link
  // that leads nowhere yet is made good at its target.
  if (doorkit::ResolvePath(WallFileName)) return;
  std::string target = WallTarget();
  doorkit::DirectoryLock lock(doorkit::DirectoryOf(target));
  if (!lock.Held()) return;
  doorkit::RemoveStaleTemps(target);
  // Another node may have made it while this one waited for the lock.
  if (doorkit::NameTaken(target)) return;
  if (Replace(lock, target, PlaceholderWall(), doorkit::Flush::FileOnly, std::nullopt) == 0) lock.ReleaseAndFlush();
}

WallRead ReadWall() {
  const std::string target = WallTarget();
  WallFile wall = ReadWallAt(target);
  return {std::move(wall.Lines), wall.Error ? FaultText(target, "cannot be read", wall.Error) : std::string()};
}

std::string WallWriteFault() {
  const std::string target = WallTarget();
  int error = doorkit::DirectoryWriteError(doorkit::DirectoryOf(target));
  return error ? FaultText(target, "cannot be written", error) : std::string();
}

WallStore StoreWallLine(std::string_view line, int lockWaitMs) {
  return AddWallLines({[&](const std::string&) { return std::vector<std::string>{std::string(line)}; }}, lockWaitMs);
}

WallStore AddWallLines(const WallAddition& addition, int lockWaitMs) {
  const std::string target = WallTarget();
  const std::string what(addition.What);
  doorkit::DirectoryLock lock(doorkit::DirectoryOf(target), lockWaitMs, target);
  if (!lock.Held()) return {false, LockFault(target, lock.Error(), lockWaitMs, what)};
  std::vector<std::string> added = addition.Take(target);
  if (added.empty()) return {false, {}};
  WallFile old = ReadWallAt(target);
  if (old.Error) return {false, FaultText(target, what + ": cannot be read", old.Error)};
  if (old.Missing) old.Lines = PlaceholderWall();  // a wall removed meanwhile starts again
  const size_t count = std::min(added.size(), static_cast<size_t>(WallLineCount));
  WallLines wall;
  for (size_t i = count; i < WallLineCount; ++i) wall[i - count] = std::move(old.Lines[i]);
  for (size_t i = 0; i < count; ++i) wall[WallLineCount - count + i] = std::move(added[added.size() - count + i]);
  // The rename is flushed once the lock is let go, so the next node need not wait for it.
  const bool all = addition.Flush == doorkit::Flush::All;
  if (int error = Replace(lock, target, wall, all ? doorkit::Flush::FileOnly : addition.Flush, old.Permissions);
      error != 0) {
    doorkit::RemoveStaleTemps(target);  // what a full disk may be full of
    return {false, FaultText(target, what, error)};
  }
  if (addition.Stored) addition.Stored();
  if (all) lock.ReleaseAndFlush();  // on the disk before the caller is told
  return {true, {}};
}

std::string WallPost(std::string_view text, std::string_view userName) {
  return std::string(text) + " - (" + CleanPost(userName) + ")";
}

}  // namespace scrawlx
