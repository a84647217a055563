/*
 * Reads, writes and locks byte ranges through one descriptor, which the constructor opens and the
 * destructor closes. Reads and writes carry their own offset, so no file position is shared
 * between calls. ReadWholeFile runs the whole path once: open, size, read, close.
 */
#include "platform/byte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/lock_wait.h"

namespace platform {
namespace {

int SetLock(int fd, short type, int64_t offset, int64_t length, int command = F_SETLK) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  return fcntl(fd, command, &fl) == 0 ? 0 : errno;
}

}  // namespace

ByteFile::ByteFile(const std::string& path, Mode mode) {
  int flags = O_CLOEXEC | (mode == Mode::Read ? O_RDONLY : O_RDWR) | (mode == Mode::Create ? O_CREAT : 0);
  fd_ = open(path.c_str(), flags, 0666);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  struct stat st {};
  // Opening a directory for reading or a device can succeed too, so the type is checked here. fd_
  // goes back to -1 so that the destructor does not close the same number again.
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = EINVAL;
    close(fd_);
    fd_ = -1;
  }
}

ByteFile::~ByteFile() {
  if (fd_ >= 0) close(fd_);
}

int64_t ByteFile::Size() const {
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

int64_t ByteFile::ReadAt(int64_t offset, std::span<char> out) const {
  size_t got = 0;
  // One pread may give less than asked, so the loop runs until the span is full or 0 marks the
  // end: 100 bytes asked at offset 50 of a 120-byte file give 70.
  while (got < out.size()) {
    ssize_t n = pread(fd_, out.data() + got, out.size() - got, offset + static_cast<int64_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(got);
}

int ByteFile::WriteAt(int64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = pwrite(fd_, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
  return 0;
}

int ByteFile::Sync() { return fdatasync(fd_) == 0 ? 0 : errno; }

int ByteFile::Lock(int64_t offset, int64_t length, int timeoutMs) {
  return TakeLock([&](bool wait) { return SetLock(fd_, F_WRLCK, offset, length, wait ? F_SETLKW : F_SETLK); },
                  timeoutMs);
}

void ByteFile::Unlock(int64_t offset, int64_t length) {
  if (fd_ >= 0) SetLock(fd_, F_UNLCK, offset, length);
}

int ReadWholeFile(const std::string& path, std::string& out, size_t most) {
  out.clear();
  ByteFile file(path, ByteFile::Mode::Read);
  if (!file.IsOpen()) return file.Error();
  int64_t size = file.Size();
  if (size < 0) return EIO;
  // A file longer than `most` is cut to it without an error. The resize after the read drops the
  // tail if the file shrank in between.
  out.resize(std::min(static_cast<size_t>(size), most));
  int64_t got = file.ReadAt(0, out);
  if (got < 0) return EIO;
  out.resize(static_cast<size_t>(got));
  return 0;
}

}  // namespace platform
