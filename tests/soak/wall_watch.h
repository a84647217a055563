#pragma once
// Watches one wall file while many doors post to it: every version read
// must be 17 lines, and consecutive versions must overlap as a wall that
// only ever gains a line at the bottom does. From the overlaps it rebuilds
// the order in which lines were stored, so a line stored twice, a line
// nobody posted or a line rewritten in place is caught.
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace soak {

inline constexpr size_t WallLines = 17;

struct WatchFigures {
  long Versions = 0;  // distinct versions of the file seen
  long Stored = 0;    // lines seen stored (the rebuilt order's length)
  long Gaps = 0;      // versions with no overlap with the one before: lines may have passed unseen
};

class WallWatch {
 public:
  // `fault` is told every fault, as one line of text.
  WallWatch(std::filesystem::path wall, std::function<void(const std::string&)> fault);

  // A line a caller is about to post (or a line the wall starts with).
  void Expect(const std::string& line);
  // Reads the file once and takes in what changed.
  void Sample();
  // Whether `line` has been seen in the file.
  bool Seen(const std::string& line) const;
  WatchFigures Figures() const;

 private:
  void Take(const std::vector<std::string>& version);
  void Store(const std::string& line);

  std::filesystem::path wall_;
  std::function<void(const std::string&)> fault_;
  mutable std::mutex mutex_;
  std::unordered_set<std::string> expected_;
  std::unordered_set<std::string> stored_;
  std::vector<std::string> last_;
  std::string lastText_;
  WatchFigures figures_;
};

// The file's lines, CR LF ended; a last line without its end counts too.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace soak
