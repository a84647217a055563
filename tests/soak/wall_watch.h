#pragma once
// Watches one wall while many doors post to it, through versions of it:
// the file as read now and then, and the walls the callers were shown.
// Every version of the file must be 17 CR LF lines. Each version is 17
// lines in a row of the one order in which lines were stored, so each line
// has one line after it and one before it, whichever versions show them: a
// line stored twice, rewritten in place or stored out of turn gives a line
// two neighbours, and a line nobody posted is caught as it appears.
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
  long FileVersions = 0;    // distinct versions of the file read
  long ShownVersions = 0;   // walls the callers were shown
  long Stored = 0;          // lines seen stored
  long Breaks = 0;          // places in the order where no version showed two lines together
};

class WallWatch {
 public:
  // `fault` is told every fault, as one line of text.
  WallWatch(std::filesystem::path wall, std::function<void(const std::string&)> fault);

  // A line a caller is about to post (or a line the wall starts with).
  void Expect(const std::string& line);
  // Reads the file once and takes in what changed.
  void Sample();
  // A wall a caller was shown: its 17 lines, oldest first.
  void Shown(const std::vector<std::string>& version);
  // Whether `line` has been seen in the file.
  bool Seen(const std::string& line) const;
  WatchFigures Figures() const;

 private:
  void Take(const std::vector<std::string>& version);
  void Link(const std::string& before, const std::string& after);

  std::filesystem::path wall_;
  std::function<void(const std::string&)> fault_;
  mutable std::mutex mutex_;
  std::unordered_set<std::string> expected_;
  std::unordered_set<std::string> stored_;
  std::unordered_map<std::string, std::string> next_, previous_;
  std::string lastText_;
  WatchFigures figures_;
};

// The file's lines, CR LF ended; a last line without its end counts too.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace soak
