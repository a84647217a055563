#pragma once
// The locks another node holds, taken here as any node of any version
// takes them: each a descriptor whose closing lets the lock go, -1 when it
// cannot be had.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

namespace testing_files {

// The wall's lock: an exclusive flock on the directory.
inline int HoldDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  return flock(fd, LOCK_EX) == 0 ? fd : -1;
}

// A place in the line for replacing a file: an unnamed file, locked, then
// named `name`.
inline int TakePlaceInLine(const std::string& dir, const std::string& name) {
  int fd = open(dir.c_str(), O_TMPFILE | O_RDWR, 0644);
  if (fd < 0) return -1;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (flock(fd, LOCK_EX) != 0 || linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace testing_files
