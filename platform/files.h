#pragma once
// Files as DOS finds and reads them: names matched without regard to case
// in every component, `\` as well as `/` between components, DOS wildcards
// in the last one; text read line by line (CR LF or LF) and written with
// CR LF; a whole file replaced atomically under a lock on its directory.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_names.h"

namespace platform {

// The existing path that `name` names: each component the entry of that
// exact name, else the first (in byte order) whose name differs only in
// the case of A-Z. Wildcards are not expanded here. Empty when none. A
// symbolic link that loops counts as existing: its name is taken.
std::optional<std::string> ResolvePath(std::string_view name);

// The first regular file (byte order of names) that `name` matches, its
// last component taken as a DOS pattern (`*` and `?`). Directories never
// match. Empty when none does or any directory on the way is missing.
std::optional<std::string> FindFileMatch(std::string_view name);
inline bool FileMatchExists(std::string_view name) { return FindFileMatch(name).has_value(); }

// DOS pattern match of one name (no separators): name and extension are
// matched apart, `*` takes the rest of its part, `?` one byte or none at
// the end of its part, letters without regard to case.
bool DosNameMatches(std::string_view pattern, std::string_view name);

// How a text file's lines are taken. By default a line ends with LF (a CR
// right before it dropped) and is read whole, whatever its length.
struct LineRules {
  // A CR alone ends a line too (CR LF is still one end).
  bool CrEnds = false;
  // Bytes kept of each line; the rest of a longer line is read past and
  // never held in memory.
  size_t MaxBytes = std::string::npos;
};

// How a name is taken: resolved as DOS would (see ResolvePath), or as a
// path that is already resolved (symbolic links are still followed).
enum class NameLookup { AnyCase, AsGiven };

// A text file open for reading, line by line; a last line without an end
// still counts. Lines hold any bytes (NUL included) as they are.
class TextFile {
 public:
  // Opens the regular file that `name` resolves to; see IsOpen and Error.
  explicit TextFile(std::string_view name, NameLookup lookup = NameLookup::AnyCase);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Why the file could not be opened or read to its end (an errno value:
  // ENOENT when nothing has the name, EISDIR, ELOOP or EINVAL when what
  // has it is a directory, a symbolic link that loops or another kind of
  // file); 0 while all is well.
  int Error() const { return error_; }
  // The open file's permission bits (0 when it is not open).
  unsigned Permissions() const { return permissions_; }
  // The next line into `line`; false at the end of the file (or on a read
  // error), leaving `line` empty.
  bool ReadLine(std::string& line, const LineRules& rules = {});
  // The next bytes as they are: out.size() of them, fewer only at the end
  // of the file (or on a read error); how many. Not to be mixed with ReadLine.
  size_t ReadBytes(std::span<char> out);

 private:
  bool Fill();
  void Open(const std::string& path);

  int fd_ = -1;
  int error_ = 0;
  unsigned permissions_ = 0;
  std::string buffer_;  // bytes read and not yet taken, from pos_
  size_t pos_ = 0;
  bool eof_ = false;
  bool afterCr_ = false;  // the last line ended with a CR: a LF next is part of that end
};

// The first `most` lines of the text file `name` (fewer when it is shorter;
// none when it cannot be opened).
std::vector<std::string> ReadTextLines(std::string_view name, size_t most);

class LockLine;

// An exclusive lock on a directory (flock), held from construction to
// destruction or Release. The lock is on the directory itself, so renames
// inside it keep it.
class DirectoryLock {
 public:
  // Waits up to `timeoutMs` for the lock, blocked in the kernel: the lock
  // is had as soon as its holder lets it go; see Held. A stop signal ends
  // the wait at once. `replacing` names a file in the directory that a
  // ReplaceTextFile under the lock will replace: a node that must wait
  // then waits in line with the others that replace it (see LockLine),
  // its new file made and flushed while it waits.
  explicit DirectoryLock(const std::string& directory, int timeoutMs = DefaultWaitMs,
                         const std::string& replacing = {});
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  static constexpr int DefaultWaitMs = 10000;

  bool Held() const { return held_; }
  // Why it is not held: an errno value from opening or locking the
  // directory, ETIMEDOUT after the wait, EINTR after a stop signal.
  int Error() const { return error_; }
  // Lets the lock go, then flushes the directory to disk: what was renamed
  // in it under the lock is durable when this returns, and the next holder
  // does not wait for the flush.
  void ReleaseAndFlush();
  // Keeps `fd`, a file that a rename under the lock replaced, open until
  // the lock is let go (and flushed): a replaced file is freed (its blocks,
  // its inode) as its last descriptor closes, so the rename is quick and
  // the freeing costs the next holder nothing.
  void KeepUntilRelease(int fd);
  // The temporary file made in line for replacing `path`, handed over to
  // the caller, who renames or removes it (its name in `name`); -1 when
  // there is none.
  int TakePrepared(const std::string& path, std::string& name);

 private:
  void CloseKept();

  int fd_ = -1;
  bool held_ = false;
  int error_ = 0;
  std::vector<int> kept_;
  std::unique_ptr<LockLine> line_;
};

// Replaces `path` with `lines`, each ended by CR LF: written to a temporary
// file beside it (its name `path` + TempSuffix + six characters), flushed
// to disk and renamed over it, so readers see the old file or the new one
// and never a part. 0 when done; else the errno value of what failed, the
// old file untouched. Callers hold the directory's lock. `flush` says
// what reaches the disk before the call returns: the file and the rename
// (All); the file, so that a crash of the machine leaves the old file or
// the new, perhaps the old (FileOnly: a caller that lets its lock go
// first flushes the rename after, see DirectoryLock::ReleaseAndFlush);
// nothing, for a file that may be lost with the machine's power, never
// with the program (None). The new file's permission bits are
// `permissions`, by default the old file's (0666 less the umask when there
// is none). `lock`, when given, is the directory's lock held for it: the
// file it made in line is the one written (see TakePrepared), and the old
// file is let go with it (see DirectoryLock::KeepUntilRelease).
inline constexpr std::string_view TempSuffix = ".tmp.";
enum class Flush { All, FileOnly, None };
int ReplaceTextFile(const std::string& path, std::span<const std::string> lines, Flush flush = Flush::All,
                    std::optional<unsigned> permissions = std::nullopt, DirectoryLock* lock = nullptr);

// The file that `path` stands for: symbolic links at its end followed
// (relative ones from the link's directory) to what is not a link, which
// need not exist. `path` itself when it is no link; empty on a loop.
std::string FollowLinks(const std::string& path);

// True when `path` (links followed) is a regular file.
bool IsRegularFile(const std::string& path);

// True when `path` itself is a regular file, no symbolic link.
bool IsPlainFile(const std::string& path);

// True when something, of any kind, has the name `path` (a link that
// leads nowhere included).
bool NameTaken(const std::string& path);

// Whether temporary files of a replace of `path` are there: one killed
// midway, one in progress, or a waiting node's place in line.
bool TempsExist(const std::string& path);

// Removes the temporary files that a replace of `path` killed midway left
// behind; the places of nodes waiting in line stay (see HeldInLine). Only
// safe under the directory's lock.
void RemoveStaleTemps(const std::string& path);

// 0 when files may be made and replaced in the directory `dir`, else the
// errno that says why not (EACCES, EROFS, ENOENT...).
int DirectoryWriteError(const std::string& dir);

// Writes `text` and a line end to standard error, unless standard error is
// closed or is the same open file as one of `callerFds` (the caller's
// stream must never see the door's diagnostics).
void LogLine(std::string_view text, std::span<const int> callerFds);

// True when standard error is a terminal.
bool StandardErrorIsTerminal();

// A start-up message, before the call opened: as LogLine, but always
// written when standard error is a terminal, even one that is also the
// caller's stream (a person started the door by hand and must see why it
// stopped; the call never began, so no caller's screen is disturbed).
void StartupLine(std::string_view text, std::span<const int> callerFds);

}  // namespace platform
