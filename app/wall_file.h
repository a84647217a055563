#pragma once
// The wall: SCRAWLX.DAT in the working directory, exactly 17 lines, the
// oldest first. Nodes share it, so every change is made under a lock on
// the directory and lands as a whole (a new file renamed over the old).
// A wall shared through a symbolic link is read and replaced through it.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/wall_text.h"
#include "doorkit/files/file_store.h"

namespace scrawlx {

inline constexpr std::string_view WallFileName = "SCRAWLX.DAT";
inline constexpr int WallLineCount = 17;
using WallLines = std::array<std::string, WallLineCount>;

// 15 vacancies, the credit line and the support line.
WallLines PlaceholderWall();

// Creates the wall with the placeholder lines when nothing has its name,
// and removes the temporary files that stores killed midway left beside
// it. Called as the door starts.
void EnsureWallFile();

// The wall as far as it could be read, in CP437 (each line as
// WallLineFromFile takes it): lines the file lacks read as empty, a CR
// alone ends a line as CR LF and LF do, and each line keeps at most
// WallLineColumns characters. `Fault` says why an existing wall could not
// be read whole ("SCRAWLX.DAT: cannot be read: ..."); empty when it was,
// or is missing. A symbolic link that loops is a wall that cannot be read.
struct WallRead {
  WallLines Lines;
  std::string Fault;
};
WallRead ReadWall();

// Why no post could be stored now (the wall's directory cannot be written),
// as "SCRAWLX.DAT: cannot be written: REASON"; empty when it can be.
std::string WallWriteFault();

// Drops the oldest line and adds `line` (CP437, its first WallLineColumns
// characters kept) at the end; every line is written in UTF-8, see
// wall_text.h, and reads back as the same characters. A wall that cannot be
// read whole is never stored over: the store fails instead, and so it does
// when the lock is not had within `lockWaitMs` or the new wall cannot be
// written. On a failure the old wall is left as it was, and `Fault` says
// why ("SCRAWLX.DAT: post not stored: ..."). A stored line is on the disk
// when this returns.
struct WallStore {
  bool Stored = false;
  std::string Fault;
};
WallStore StoreWallLine(std::string_view line, int lockWaitMs = doorkit::DirectoryLock::DefaultWaitMs);

// Lines added at the end in one store under the wall's lock, the oldest
// dropped: `Take` gives them, called with the lock held and the path of
// the file the wall is (links followed); `Stored`, when given, runs once
// they are stored, the lock still held. No lines: nothing is stored (and
// no fault). Faults are StoreWallLine's, with `What` for its words.
struct WallAddition {
  std::function<std::vector<std::string>(const std::string& target)> Take;
  std::function<void()> Stored = {};
  std::string_view What = "post not stored";
  doorkit::Flush Flush = doorkit::Flush::All;  // what reaches the disk before the store returns
};
WallStore AddWallLines(const WallAddition& addition, int lockWaitMs = doorkit::DirectoryLock::DefaultWaitMs);

// A posted line: the caller's text and, in brackets, the name cleaned as a
// post is (no control bytes, lower case, no blanks around it).
std::string WallPost(std::string_view text, std::string_view userName);

}  // namespace scrawlx
