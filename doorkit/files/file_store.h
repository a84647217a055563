#pragma once
// Files that nodes share, kept whole: a lock on the file's directory that
// every node takes before a change, and a text file replaced at once (a
// new file written beside it and renamed over it), so a reader sees the
// old file or the new one and never a part.
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace platform {
class DirectoryLock;
}

namespace doorkit {

// What of a replace reaches the disk before it returns: the file and its
// rename; the file alone (the rename flushed by ReleaseAndFlush); nothing
// (a file that may be lost with the machine's power, never with the program).
enum class Flush { All, FileOnly, None };

// An exclusive lock on a directory, held from construction to destruction
// or ReleaseAndFlush; renames inside the directory keep it.
class DirectoryLock {
 public:
  static constexpr int DefaultWaitMs = 10000;

  // Waits up to `timeoutMs` for the lock: had as soon as its holder lets
  // it go. A stop signal ends the wait at once.
  explicit DirectoryLock(const std::string& directory, int timeoutMs = DefaultWaitMs);
  // The same, for a ReplaceTextFile of `replacing` under the lock: a node
  // that must wait then waits in line with the others replacing it, and
  // has the lock in the order it came (the kernel's own order is none),
  // its new file made and flushed while it waits so that the lock is held
  // less.
  DirectoryLock(const std::string& directory, int timeoutMs, const std::string& replacing);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  bool Held() const;
  // Why it is not held: an errno value of opening or locking the
  // directory, ETIMEDOUT after the wait, EINTR after a stop signal.
  int Error() const;
  // Lets the lock go, then flushes the directory: what was renamed in it
  // under the lock is on the disk when this returns.
  void ReleaseAndFlush();

 private:
  friend int ReplaceTextFile(const std::string&, std::span<const std::string>, Flush, std::optional<unsigned>,
                             DirectoryLock*);
  std::unique_ptr<platform::DirectoryLock> lock_;
};

// Replaces `path` with `lines`, each ended by CR LF, under the directory's
// lock (held by the caller). 0 when done, else the errno value of what
// failed, the old file untouched. The new file's permission bits are
// `permissions`, by default the old file's. Given the lock, the old file
// is freed once the lock is let go, not in the replace, so that the next
// node waits less.
int ReplaceTextFile(const std::string& path, std::span<const std::string> lines, Flush flush = Flush::All,
                    std::optional<unsigned> permissions = std::nullopt, DirectoryLock* lock = nullptr);

// Whether temporary files of a replace of `path` are there (one killed
// midway, one in progress, or a waiting node's place in line).
bool TempsExist(const std::string& path);
// Removes what replaces of `path` killed midway left, not the places of
// nodes waiting in line; only under the lock.
void RemoveStaleTemps(const std::string& path);

// 0 when files may be made and replaced in the directory `dir`, else the
// errno value that says why not.
int DirectoryWriteError(const std::string& dir);

}  // namespace doorkit
