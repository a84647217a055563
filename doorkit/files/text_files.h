#pragma once
// Text files a door reads: line by line (a line ends with LF or CR LF, and
// on request with a CR alone), any bytes kept as they are; a small file
// whole; and, for a sysop, why a file cannot be read.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class TextFile;
}

namespace doorkit {

// How the lines of a text file are taken.
struct LineRules {
  bool CrEnds = false;                  // a CR alone ends a line too
  size_t MaxBytes = std::string::npos;  // bytes kept of a line; the rest is read past, never held
};

// A name as DOS finds it (file_names.h), or a path already found.
enum class NameLookup { AnyCase, AsGiven };

// A text file open for reading, line by line; a last line without an end
// still counts.
class TextFile {
 public:
  explicit TextFile(std::string_view name, NameLookup lookup = NameLookup::AnyCase);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  bool IsOpen() const;
  // Why it could not be opened or read to its end, an errno value (ENOENT
  // when nothing has the name; EISDIR, ELOOP or EINVAL for a directory, a
  // looping link or another kind of file); 0 while all is well.
  int Error() const;
  // The open file's permission bits; 0 when it is not open.
  unsigned Permissions() const;
  // The next line into `line`; false at the end (or on a read error),
  // `line` then empty.
  bool ReadLine(std::string& line, const LineRules& rules = {});

 private:
  std::unique_ptr<platform::TextFile> file_;
};

// The first `most` lines of the text file `name` (none when it cannot be opened).
std::vector<std::string> ReadTextLines(std::string_view name, size_t most);

// The whole of the small file `path` (at most `most` bytes) into `out`: 0,
// else the errno value (ENOENT when it is missing).
int ReadWholeFile(const std::string& path, std::string& out, size_t most = 1 << 20);

// Empty when the file `name` finds can be opened for reading; otherwise
// why not, in words for a sysop ("Is a Directory", "Permission denied").
std::string FileReadProblem(std::string_view name);

}  // namespace doorkit
