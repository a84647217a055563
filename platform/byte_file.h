#pragma once
// A file read and written by byte ranges, for files of records that other
// programs share (a message base): reads and writes at an offset, its size,
// and the record lock on a byte range that such programs take (fcntl, so
// a program of any kind on the machine honours it).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class ByteFile {
 public:
  enum class Mode { Read, ReadWrite, Create };  // Create: read and write, made when missing
  ByteFile(const std::string& path, Mode mode);
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Why it could not be opened (an errno value; EINVAL for no regular file).
  int Error() const { return error_; }
  // Its size in bytes; -1 when it cannot be told.
  int64_t Size() const;
  // Up to out.size() bytes from `offset`, fewer only at the end; how many,
  // or -1 on a read error.
  int64_t ReadAt(int64_t offset, std::span<char> out) const;
  // All of `bytes` at `offset`: 0, else the errno value.
  int WriteAt(int64_t offset, std::string_view bytes);
  // Flushed to the disk: 0, else the errno value.
  int Sync();
  // An exclusive lock of bytes [offset, offset + length), waited for up
  // to `timeoutMs` blocked in the kernel (had as soon as its holder lets
  // it go): 0; ETIMEDOUT after the wait, EINTR at once on a stop signal,
  // else the errno value. Released by Unlock or on destruction.
  // (A process's locks on a file go with any descriptor of it it closes:
  // open such a file once.)
  int Lock(int64_t offset, int64_t length, int timeoutMs);
  void Unlock(int64_t offset, int64_t length);

 private:
  int fd_ = -1;
  int error_ = 0;
};

// The whole of a small file into `out`: 0, else the errno value (ENOENT
// when it is missing).
int ReadWholeFile(const std::string& path, std::string& out, size_t most = 1 << 20);

}  // namespace platform
