#pragma once
// The parts of a path, and the names in a directory.
#include <dirent.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Directory part of a path ("." when it has none).
std::string DirectoryOf(const std::string& path);
// The last part of a path: the name in its directory.
std::string BaseOf(const std::string& path);

// Entry names of `dir` that `accept` takes, in byte order.
template <typename Accept>
std::vector<std::string> EntriesOf(const std::string& dir, Accept accept) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.empty() ? "." : dir.c_str()), closedir);
  if (!d) return names;
  while (dirent* e = readdir(d.get())) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    if (accept(n)) names.emplace_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace platform
