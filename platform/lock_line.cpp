#include "platform/lock_line.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/lock_wait.h"
#include "platform/monotonic_clock.h"
#include "platform/path_names.h"

namespace platform {
namespace {

constexpr char DigitChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int64_t Numbers = int64_t{62} * 62 * 62 * 62 * 62;  // 62 ^ Digits
constexpr int Tries = 64;  // numbers taken by others that came at the same time

std::string NumberText(int64_t n) {
  std::string text(LockLine::Digits, '0');
  for (int i = LockLine::Digits - 1; i >= 0; --i, n /= 62) text[static_cast<size_t>(i)] = DigitChars[n % 62];
  return text;
}

std::optional<int64_t> Number(std::string_view digits) {
  if (digits.size() != LockLine::Digits) return std::nullopt;
  int64_t n = 0;
  for (char c : digits) {
    const char* at = std::find(DigitChars, DigitChars + 62, c);
    if (at == DigitChars + 62) return std::nullopt;
    n = n * 62 + (at - DigitChars);
  }
  return n;
}

// The numbers in line in `dir`, whose names are `prefix` and the number,
// in order: the names come in byte order, which is the numbers' order,
// their digits being of one width and in byte order.
std::vector<int64_t> NumbersInLine(const std::string& dir, const std::string& prefix) {
  std::vector<int64_t> numbers;
  for (const std::string& name : EntriesOf(dir, [&](std::string_view n) {
         return n.size() == prefix.size() + LockLine::Digits && n.substr(0, prefix.size()) == prefix;
       }))
    if (std::optional<int64_t> number = Number(std::string_view(name).substr(prefix.size()))) numbers.push_back(*number);
  return numbers;
}

int RemainingMs(int64_t deadlineNs) {
  const int64_t left = deadlineNs - MonotonicNs();
  return left <= 0 ? 0 : static_cast<int>(std::min<int64_t>((left + 999999) / 1000000, 1 << 30));
}

// Whether `name` is still the file open at `fd`.
bool Names(const std::string& name, int fd) {
  struct stat byName {}, open {};
  return stat(name.c_str(), &byName) == 0 && fstat(fd, &open) == 0 && byName.st_dev == open.st_dev &&
         byName.st_ino == open.st_ino;
}

// A place in line named `name`, opened to wait on its lock: -1 when it
// is gone, or is no regular file.
int OpenPlace(const std::string& name) {
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

LockLine::LockLine(const std::string& path, std::string_view tempSuffix) : path_(path) {
  const std::string dir = DirectoryOf(path);
  // An unnamed file, locked before it is named, so that no node sees it
  // in line and unlocked.
  fd_ = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);  // the node behind must open it
  if (fd_ < 0) return;
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0 || !Enter(dir, path + std::string(tempSuffix) + Mark)) {
    close(fd_);
    fd_ = -1;
    return;
  }
  // Its inode and name reach the disk now, while the node waits anyway;
  // the flush under the lock then carries the text alone.
  fsync(fd_);
}

LockLine::~LockLine() {
  if (fd_ < 0) return;
  if (Names(name_, fd_)) unlink(name_.c_str());
  close(fd_);
}

// Names the file with the number after the last in line.
bool LockLine::Enter(const std::string& dir, const std::string& head) {
  const std::string prefix = BaseOf(head);
  const std::vector<int64_t> numbers = NumbersInLine(dir, prefix);
  int64_t number = numbers.empty() ? 0 : numbers.back() + 1;
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  for (int i = 0; i < Tries; ++i, ++number) {
    if (number >= Numbers) number = 0;  // a line that never emptied starts over: once, out of order
    const std::string name = head + NumberText(number);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      name_ = name;
      for (int64_t n : numbers)
        if (n < number) ahead_.push_back(head + NumberText(n));
      // Those that took the numbers tried before this one came just ahead.
      for (int64_t n = number - i; n < number; ++n)
        if (n >= 0) ahead_.push_back(head + NumberText(n));
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

int LockLine::AwaitTurn(int64_t deadlineNs) {
  // The nearest node ahead that is still there; one that is gone or
  // never locked its file has had its turn.
  while (!ahead_.empty()) {
    const int fd = OpenPlace(ahead_.back());
    ahead_.pop_back();
    if (fd < 0) continue;
    const int error = TakeLock(
        [&](bool wait) { return flock(fd, wait ? LOCK_SH : LOCK_SH | LOCK_NB) == 0 ? 0 : errno; },
        RemainingMs(deadlineNs));
    close(fd);
    if (error == ETIMEDOUT || error == EINTR) return error;
    return 0;  // its turn has come: this node waits on the directory now
  }
  return 0;
}

void LockLine::Leave() {
  if (fd_ >= 0) flock(fd_, LOCK_UN);
}

int LockLine::Take(std::string& name) {
  if (fd_ < 0) return -1;
  if (!Names(name_, fd_)) {
    close(fd_);
    fd_ = -1;
    return -1;
  }
  name = name_;
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool HeldInLine(const std::string& name) {
  const int fd = OpenPlace(name);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

}  // namespace platform
