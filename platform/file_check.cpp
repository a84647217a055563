/*
 * Resolves the name, then opens the file and reads one byte, so the answer rests on a real
 * attempt.
 */
#include "platform/file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace platform {

std::string FileReadProblem(std::string_view name) {
  std::optional<std::string> path = ResolvePath(name);
  if (!path) return std::strerror(ENOENT);
  struct stat st {};
  // Asked before the open, since a directory can be opened for reading too.
  if (stat(path->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "Is a Directory";
  int fd = open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::strerror(errno);
  std::string problem;
  char byte;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) problem = "Is Not a Plain File";
  else if (read(fd, &byte, 1) < 0) problem = std::strerror(errno);
  close(fd);
  return problem;
}

}  // namespace platform
