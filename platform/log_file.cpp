#include "platform/log_file.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::string AppendLogLine(const std::string& path, std::string_view line) {
  // Non-blocking, so that neither the open nor the write waits: a FIFO
  // without a reader fails the open (ENXIO), one whose reader does not read
  // fails the write (EAGAIN). A regular file is not affected.
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd < 0) return std::strerror(errno);
  std::string whole(line);
  whole += '\n';
  ssize_t n;
  do {
    n = write(fd, whole.data(), whole.size());
  } while (n < 0 && errno == EINTR);
  std::string error;
  if (n < 0) error = std::strerror(errno);
  else if (static_cast<size_t>(n) != whole.size()) error = "short write";
  if (close(fd) != 0 && error.empty()) error = std::strerror(errno);
  return error;
}

std::string LocalTimestamp() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[40];
  size_t n = strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  std::string stamp(text, n);
  if (stamp.size() >= 5) stamp.insert(stamp.size() - 2, ":");  // +0100 -> +01:00
  return stamp;
}

}  // namespace platform
