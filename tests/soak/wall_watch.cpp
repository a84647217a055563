/*
 * Chains the lines of successive wall versions together and reports whatever contradicts the
 * chain. Sample takes versions from the file and Shown takes them from callers; both feed Take,
 * which records new lines and hands neighbouring pairs to Link. Expect has to name a line before
 * either source brings it. Take and Link tell faults with mutex_ held, so the fault function must
 * not call back into the same watch, or it would deadlock.
 */
#include "soak/wall_watch.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace soak {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

WallWatch::WallWatch(std::filesystem::path wall, std::function<void(const std::string&)> fault)
    : wall_(std::move(wall)), fault_(std::move(fault)) {}

void WallWatch::Expect(const std::string& line) {
  std::lock_guard lock(mutex_);
  expected_.insert(line);
}

// True for lines that came through Shown as well as through the file, since Take stores both
// alike.
bool WallWatch::Seen(const std::string& line) const {
  std::lock_guard lock(mutex_);
  return stored_.contains(line);
}

WatchFigures WallWatch::Figures() const {
  std::lock_guard lock(mutex_);
  // One version gives 17 lines and 16 links, so 17 - 16 - 1 = 0 breaks; a second version sharing
  // no line with it gives 34 - 32 - 1 = 1.
  WatchFigures figures = figures_;
  // Every line but the oldest has a line before it in an unbroken order.
  figures.Breaks = figures.Stored - static_cast<long>(previous_.size()) - 1;
  return figures;
}

void WallWatch::Sample() {
  // The doors replace the file whole, so one open reads one version.
  std::ifstream in(wall_, std::ios::binary);
  if (!in) {
    fault_("the wall file cannot be opened");
    return;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::lock_guard lock(mutex_);
  if (text.str() == lastText_) return;
  // Kept before the checks, so a malformed version is reported once and not again at each sample
  // that finds it unchanged.
  lastText_ = text.str();
  ++figures_.FileVersions;
  std::vector<std::string> version = SplitLines(lastText_);
  bool ended = lastText_.ends_with("\r\n");
  if (version.size() != WallLines || !ended)
    fault_("a version of the wall file with " + std::to_string(version.size()) + " lines" +
           (ended ? "" : ", the last without CR LF"));
  else
    Take(version);
}

void WallWatch::Shown(const std::vector<std::string>& version) {
  std::lock_guard lock(mutex_);
  ++figures_.ShownVersions;
  Take(version);
}

void WallWatch::Take(const std::vector<std::string>& version) {
  for (size_t i = 0; i < version.size(); ++i) {
    const std::string& line = version[i];
    if (std::count(version.begin(), version.end(), line) > 1)
      fault_("a version of the wall that holds a line twice: \"" + line + "\"");
    // Only a line's first appearance is checked against expected_, so expecting it later withdraws
    // nothing.
    if (stored_.insert(line).second) {
      ++figures_.Stored;
      if (!expected_.contains(line)) fault_("a line nobody posted: \"" + line + "\"");
    }
    if (i > 0) Link(version[i - 1], line);
  }
}

// emplace leaves an existing entry alone, so the first neighbour seen stays the reference: after
// A-B, a pair A-C is reported against B. Two maps are needed because next_ catches two followers
// and previous_ two predecessors.
void WallWatch::Link(const std::string& before, const std::string& after) {
  auto [next, newNext] = next_.emplace(before, after);
  auto [previous, newPrevious] = previous_.emplace(after, before);
  if (!newNext && next->second != after)
    fault_("\"" + before + "\" stands before both \"" + next->second + "\" and \"" + after + "\"");
  if (!newPrevious && previous->second != before)
    fault_("\"" + after + "\" stands after both \"" + previous->second + "\" and \"" + before + "\"");
}

}  // namespace soak
