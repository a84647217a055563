/*
 * Finds files by DOS names on a file system that minds case, reads text from them and replaces
 * them whole. A name is split into components, each looked up in the directory found so far, and
 * the last is also held to the wanted kind of file. Reading goes through one buffer that is
 * refilled only when used up. A replace writes a temporary file beside the target and renames it
 * over; the directory lock may supply that file ready-made, and keeps the replaced one open until
 * the lock is gone.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/lock_line.h"
#include "platform/lock_wait.h"
#include "platform/monotonic_clock.h"
#include "platform/path_names.h"
#include "platform/stream_fd.h"

namespace platform {
namespace {

enum class Want { Any, Directory, RegularFile };

// Only a to z are folded, whatever the locale; bytes above 127 must match exactly.
char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string Join(const std::string& dir, std::string_view name) {
  // An empty directory stands for the current one, so the name stays relative instead of gaining a
  // leading slash.
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// A symbolic link that loops has its name taken, though it names no file.
bool IsLinkLoop(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) != 0 && errno == ELOOP;
}

bool Is(const std::string& path, Want want) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return want == Want::Any && errno == ELOOP;
  if (want == Want::Directory) return S_ISDIR(st.st_mode);
  if (want == Want::RegularFile) return S_ISREG(st.st_mode);
  return true;
}

// The entry of `dir` named `name` up to case that is of the wanted kind:
// the exact name first, then the case variants in byte order.
std::optional<std::string> FindEntry(const std::string& dir, std::string_view name, Want want) {
  // These two are answered without listing the directory; no other entry could match them.
  if (name == "." || name == "..") {
    std::string path = Join(dir, name);
    return Is(path, want) ? std::optional<std::string>(path) : std::nullopt;
  }
  std::string exact = Join(dir, name);
  // An exact name of the wrong kind does not end the search: when a file is wanted, a directory
  // LOG does not hide a file log.
  if (Is(exact, want)) return exact;
  for (const std::string& n : EntriesOf(dir, [&](std::string_view e) { return SameIgnoringCase(e, name); })) {
    std::string path = Join(dir, n);
    if (Is(path, want)) return path;
  }
  return std::nullopt;
}

struct SplitName {
  std::string Start;                    // "/" for an absolute name, else empty
  std::vector<std::string_view> Parts;  // components, empty ones dropped
  bool TrailingSeparator = false;
};

std::optional<SplitName> Split(std::string_view name) {
  // A NUL would end the path early in the system calls, which would then see a different name.
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  SplitName split;
  if (IsSeparator(name.front())) split.Start = "/";
  split.TrailingSeparator = IsSeparator(name.back());
  size_t i = 0;
  while (i < name.size()) {
    size_t j = i;
    while (j < name.size() && !IsSeparator(name[j])) ++j;
    // Runs of separators add no parts: `\BBS\\data/` gives Start "/", the parts BBS and data, and
    // TrailingSeparator true. The parts are views into the caller's name, which must outlive them.
    if (j > i) split.Parts.push_back(name.substr(i, j - i));
    i = j + 1;
  }
  return split;
}

// Resolves every component but the last to a directory.
std::optional<std::string> ResolveDirectories(const SplitName& split) {
  // A name of one component skips the loop and yields Start itself, so an empty string here is a
  // success (the current directory), unlike nullopt.
  std::string dir = split.Start;
  for (size_t i = 0; i + 1 < split.Parts.size(); ++i) {
    auto next = FindEntry(dir, split.Parts[i], Want::Directory);
    if (!next) return std::nullopt;
    dir = *next;
  }
  return dir;
}

std::optional<std::string> Resolve(std::string_view name, Want want) {
  auto split = Split(name);
  if (!split) return std::nullopt;
  if (split->Parts.empty()) {
    if (split->Start.empty() || !Is("/", want)) return std::nullopt;
    return std::string("/");
  }
  // A separator at the end asks for a directory, so no regular file can answer to the name.
  if (split->TrailingSeparator && want == Want::RegularFile) return std::nullopt;
  auto dir = ResolveDirectories(*split);
  if (!dir) return std::nullopt;
  return FindEntry(*dir, split->Parts.back(), want);
}

bool MatchPart(std::string_view pattern, std::string_view part) {
  size_t j = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (j < part.size()) ++j;  // at the end of the part it matches nothing
      continue;
    }
    if (j >= part.size() || Fold(p) != Fold(part[j])) return false;
    ++j;
  }
  return j == part.size();
}

// Name and extension, split at the last dot (a leading dot starts the name).
std::pair<std::string_view, std::string_view> NameAndExtension(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

constexpr int StderrWaitMs = 500;

bool WriteAll(int fd, std::string_view bytes) {
  // A write may take only part of the bytes, so the rest is offered again. On failure errno is
  // left set for the caller.
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

mode_t NewFileMode(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  // The umask can be read only by setting it, so the second call puts it back. With a umask of 022
  // a new file gets 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void SyncDirectory(const std::string& dir) {
  // A rename changes the directory and not the file, so the directory needs a flush of its own to
  // make the new name durable.
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::optional<std::string> ResolvePath(std::string_view name) { return Resolve(name, Want::Any); }

std::optional<std::string> FindFileMatch(std::string_view name) {
  if (name.find_first_of("*?") == std::string_view::npos) return Resolve(name, Want::RegularFile);
  auto split = Split(name);
  if (!split || split->Parts.empty() || split->TrailingSeparator) return std::nullopt;
  std::string_view pattern = split->Parts.back();
  // The wildcard was in a directory component. Those are not expanded, so the name is looked up
  // literally.
  if (pattern.find_first_of("*?") == std::string_view::npos) return Resolve(name, Want::RegularFile);
  auto dir = ResolveDirectories(*split);
  if (!dir) return std::nullopt;
  // Names that match but belong to directories are passed over until a regular file turns up.
  for (const std::string& n : EntriesOf(*dir, [&](std::string_view e) { return DosNameMatches(pattern, e); })) {
    std::string path = Join(*dir, n);
    if (Is(path, Want::RegularFile)) return path;
  }
  return std::nullopt;
}

bool DosNameMatches(std::string_view pattern, std::string_view name) {
  // Because the parts match apart, `*.*` matches "README", whose extension is empty, while `*`
  // alone does not match "A.TXT": its empty extension pattern leaves TXT over.
  auto [patternName, patternExt] = NameAndExtension(pattern);
  auto [nameName, nameExt] = NameAndExtension(name);
  return MatchPart(patternName, nameName) && MatchPart(patternExt, nameExt);
}

TextFile::TextFile(std::string_view name, NameLookup lookup) {
  if (lookup == NameLookup::AsGiven) {
    Open(std::string(name));
    return;
  }
  auto path = Resolve(name, Want::RegularFile);
  if (!path) {
    // Something else of that name is there: say what it is.
    auto other = Resolve(name, Want::Any);
    error_ = !other                      ? ENOENT
             : Is(*other, Want::Directory) ? EISDIR
             : IsLinkLoop(*other)          ? ELOOP
                                           : EINVAL;
    return;
  }
  Open(*path);
}

void TextFile::Open(const std::string& path) {
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not hold it up
  struct stat st {};
  if (fd_ < 0) {
    error_ = errno;
  } else if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd_);
    fd_ = -1;
  } else {
    permissions_ = st.st_mode & 07777;
  }
}

TextFile::~TextFile() {
  if (fd_ >= 0) close(fd_);
}

// Refills the buffer once everything in it is taken.
bool TextFile::Fill() {
  if (eof_ || fd_ < 0) return false;
  constexpr size_t Chunk = 65536;
  buffer_.resize(Chunk);
  pos_ = 0;
  ssize_t n;
  do {
    n = read(fd_, buffer_.data(), Chunk);
  } while (n < 0 && errno == EINTR);
  if (n < 0) error_ = errno;
  buffer_.resize(n > 0 ? static_cast<size_t>(n) : 0);
  // A read error ends the file as well, so the loops that call this stop; error_ tells the two
  // apart.
  if (n <= 0) eof_ = true;
  return n > 0;
}

size_t TextFile::ReadBytes(std::span<char> out) {
  size_t got = 0;
  while (got < out.size() && (pos_ < buffer_.size() || Fill())) {
    size_t n = std::min(out.size() - got, buffer_.size() - pos_);
    std::copy_n(buffer_.data() + pos_, n, out.data() + got);
    pos_ += n;
    got += n;
  }
  return got;
}

// Gathers a line from as many buffers as it spans: a piece without an end is appended and the loop
// goes round for more. Bytes beyond the limit are still walked past, so the next call starts at
// the next line.
bool TextFile::ReadLine(std::string& line, const LineRules& rules) {
  line.clear();
  // `started` tells a last line without an end, or an empty line, from the end of the file; `cut`
  // records that bytes were left out.
  bool started = false, cut = false;
  for (;;) {
    if (pos_ >= buffer_.size() && !Fill()) return started;
    // The LF of a CR LF may lie in the next buffer, so it is skipped on the next call, before
    // `started` is set. A file that ends in CR LF thus gives no extra empty line.
    if (afterCr_) {
      afterCr_ = false;
      if (buffer_[pos_] == '\n') ++pos_;
      continue;
    }
    started = true;
    size_t end = rules.CrEnds ? buffer_.find_first_of("\r\n", pos_) : buffer_.find('\n', pos_);
    size_t stop = end == std::string::npos ? buffer_.size() : end;
    // The inner min keeps the unsigned subtraction from wrapping. With MaxBytes 5 and 3 bytes
    // held, 2 more are taken.
    size_t room = rules.MaxBytes - std::min(rules.MaxBytes, line.size());
    if (stop - pos_ > room) cut = true;
    line.append(buffer_, pos_, std::min(room, stop - pos_));
    pos_ = stop;
    if (end == std::string::npos) continue;
    ++pos_;
    if (buffer_[end] == '\r') {
      afterCr_ = true;
    } else if (!cut && !line.empty() && line.back() == '\r') {
      // The CR is looked for in the line and not in the buffer, since it may have arrived with the
      // buffer before. In a cut line the last byte kept could be a CR from the middle, so it
      // stays.
      line.pop_back();
    }
    return true;
  }
}

std::vector<std::string> ReadTextLines(std::string_view name, size_t most) {
  std::vector<std::string> lines;
  TextFile file(name);
  // One string serves every round: ReadLine clears it first, so it does not matter that the push
  // moved its content away.
  std::string line;
  while (lines.size() < most && file.ReadLine(line)) lines.push_back(std::move(line));
  return lines;
}

DirectoryLock::DirectoryLock(const std::string& directory, int timeoutMs, const std::string& replacing) {
  fd_ = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  // The first function makes one attempt, blocking or not as asked, and gives 0 or an errno value.
  // The last joins the line, and only when a file to replace was named.
  error_ = TakeLock([&](bool wait) { return flock(fd_, wait ? LOCK_EX : LOCK_EX | LOCK_NB) == 0 ? 0 : errno; },
                    timeoutMs, [&](int64_t deadline) {
                      if (replacing.empty()) return;
                      line_ = std::make_unique<LockLine>(replacing, TempSuffix);
                      if (line_->InLine()) line_->AwaitTurn(deadline);
                    });
  held_ = error_ == 0;
  if (line_) line_->Leave();  // the node behind waits on the directory now
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) close(fd_);  // closing the descriptor releases the lock
  CloseKept();
}

namespace {

// A new temporary file beside `path`, made as only this process may open
// it: its descriptor, its name in `name`.
int MakeTemp(const std::string& path, std::string& name) {
  // mkostemp fills in the six X's within `name` itself. TempsOf counts on exactly six characters
  // there, so the two must change together.
  name = path + std::string(TempSuffix) + "XXXXXX";
  return mkostemp(name.data(), O_CLOEXEC);
}

}  // namespace

int DirectoryLock::TakePrepared(const std::string& path, std::string& name) {
  // A file made in line serves one target only; another path gets -1 and the caller makes its own.
  if (!line_ || path != line_->Path()) return -1;
  return line_->Take(name);
}

void DirectoryLock::ReleaseAndFlush() {
  if (!held_) return;
  // Cleared first, so a second call does nothing. The order matters: unlocking before the flush
  // lets the next holder in, and the kept files are closed last because freeing them may be slow.
  // fd_ stays open for the destructor.
  held_ = false;
  flock(fd_, LOCK_UN);
  fsync(fd_);
  CloseKept();
  line_.reset();
}

void DirectoryLock::KeepUntilRelease(int fd) { kept_.push_back(fd); }

void DirectoryLock::CloseKept() {
  for (int fd : kept_) close(fd);
  kept_.clear();
}

int ReplaceTextFile(const std::string& path, std::span<const std::string> lines, Flush flush,
                    std::optional<unsigned> permissions, DirectoryLock* lock) {
  std::string content;
  for (const std::string& line : lines) {
    content += line;
    content += "\r\n";
  }
  std::string temp;
  int fd = lock ? lock->TakePrepared(path, temp) : -1;
  if (fd < 0) fd = MakeTemp(path, temp);
  if (fd < 0) return errno;
  int error = 0;
  // Taken before the rename, while `path` still names the old file whose bits are to be carried
  // over.
  const mode_t mode = permissions ? static_cast<mode_t>(*permissions) : NewFileMode(path);
  // The steps stop at the first failure, so errno belongs to that step.
  if (fchmod(fd, mode) != 0 || !WriteAll(fd, content) || (flush != Flush::None && fsync(fd) != 0)) error = errno;
  // Closing can report a failure too, but an earlier error is the one worth keeping.
  if (close(fd) != 0 && error == 0) error = errno;
  // This must come before the rename, after which `path` names the new file. O_PATH holds the old
  // file without needing permission to read it.
  const int old = lock && error == 0 ? open(path.c_str(), O_PATH | O_CLOEXEC) : -1;
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (old >= 0) {
    // When the rename failed nothing was replaced, so there is nothing to keep.
    if (error == 0) lock->KeepUntilRelease(old);
    else close(old);
  }
  if (error == 0) {
    if (flush == Flush::All) SyncDirectory(DirectoryOf(path));
    return 0;
  }
  // Only a failure comes this far. `error` was saved before, so what unlink does to errno is no
  // matter.
  unlink(temp.c_str());
  return error;
}

std::string FollowLinks(const std::string& path) {
  std::string at = path;
  // The limit on hops is what ends a loop of links, which then gives the empty result.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::string target(PATH_MAX, '\0');
    ssize_t n = readlink(at.c_str(), target.data(), target.size());
    if (n <= 0) return at;
    // readlink writes no terminator; its count is the only mark of where the target ends.
    target.resize(static_cast<size_t>(n));
    // A link /a/b/x to ../c becomes /a/b/../c, and the next round looks at that.
    at = target.front() == '/' ? target : Join(DirectoryOf(at), target);
  }
  return {};
}

bool IsRegularFile(const std::string& path) { return Is(path, Want::RegularFile); }

bool IsPlainFile(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool NameTaken(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

namespace {

// The names of the temporary files of replaces of `path`, in its directory.
std::vector<std::string> TempsOf(const std::string& path) {
  std::string prefix = BaseOf(path) + std::string(TempSuffix);
  return EntriesOf(DirectoryOf(path), [&](std::string_view e) {
    // The exact length keeps out files that merely begin alike, such as WALL.TXT.tmp.old beside
    // WALL.TXT.
    return e.size() == prefix.size() + 6 && SameIgnoringCase(e.substr(0, prefix.size()), prefix);
  });
}

}  // namespace

bool TempsExist(const std::string& path) { return !TempsOf(path).empty(); }

void RemoveStaleTemps(const std::string& path) {
  std::string dir = DirectoryOf(path);
  for (const std::string& n : TempsOf(path))
    if (const std::string name = Join(dir, n); !HeldInLine(name)) unlink(name.c_str());
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

int DirectoryWriteError(const std::string& dir) {
  // Adding or renaming an entry takes both write and search permission on the directory.
  return access(dir.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

void StartupLine(std::string_view text, std::span<const int> callerFds) {
  // With no descriptors to compare, LogLine has no reason to hold the text back.
  if (StandardErrorIsTerminal()) callerFds = {};
  LogLine(text, callerFds);
}

void LogLine(std::string_view text, std::span<const int> callerFds) {
  // This call fails on a closed descriptor, which is how a closed standard error is noticed.
  if (fcntl(STDERR_FILENO, F_GETFL) < 0) return;
  for (int fd : callerFds)
    if (SameFile(STDERR_FILENO, fd)) return;
  std::string line(text);
  line += '\n';
  // A board that stopped reading its end of standard error must not hold
  // the door up: the line waits for room at most StderrWaitMs in all.
  std::string_view rest = line;
  // One deadline covers the whole line: a reader that takes a few bytes at a time does not start
  // the wait anew.
  const int64_t deadline = MonotonicMs() + StderrWaitMs;
  while (!rest.empty()) {
    int64_t left = deadline - MonotonicMs();
    pollfd room{STDERR_FILENO, POLLOUT, 0};
    int ready = left > 0 ? poll(&room, 1, static_cast<int>(left)) : 0;
    if (ready < 0 && errno == EINTR) continue;
    // The rest of the line is dropped on a timeout, or when poll reports only an error or a
    // hang-up.
    if (ready <= 0 || !(room.revents & POLLOUT)) return;
    ssize_t n = write(STDERR_FILENO, rest.data(), rest.size());
    if (n < 0 && errno != EINTR) return;
    if (n > 0) rest.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace platform
