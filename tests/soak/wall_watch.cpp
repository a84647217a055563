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

bool WallWatch::Seen(const std::string& line) const {
  std::lock_guard lock(mutex_);
  return stored_.contains(line);
}

WatchFigures WallWatch::Figures() const {
  std::lock_guard lock(mutex_);
  return figures_;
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
  lastText_ = text.str();
  ++figures_.Versions;
  std::vector<std::string> version = SplitLines(lastText_);
  bool ended = lastText_.ends_with("\r\n");
  if (version.size() != WallLines || !ended) {
    fault_("a version of the wall with " + std::to_string(version.size()) + " lines" +
           (ended ? "" : ", the last without CR LF"));
    return;  // the next whole version is compared with the last whole one
  }
  Take(version);
  last_ = std::move(version);
}

// The new version must be the last one shifted up by the lines stored
// since, with those lines at the bottom.
void WallWatch::Take(const std::vector<std::string>& version) {
  if (last_.empty()) {
    for (const std::string& line : version) Store(line);
    return;
  }
  auto at = std::find(version.begin(), version.end(), last_.back());
  if (at == version.end()) {
    ++figures_.Gaps;
    for (const std::string& line : version) Store(line);
    return;
  }
  size_t kept = static_cast<size_t>(at - version.begin()) + 1;
  if (!std::equal(version.begin(), version.begin() + static_cast<long>(kept), last_.end() - static_cast<long>(kept)))
    fault_("the wall's older lines changed between two versions (last line now: \"" + version.back() + "\")");
  for (size_t i = kept; i < version.size(); ++i) Store(version[i]);
}

void WallWatch::Store(const std::string& line) {
  if (!expected_.contains(line)) fault_("a line nobody posted: \"" + line + "\"");
  if (!stored_.insert(line).second) fault_("a line stored twice: \"" + line + "\"");
  ++figures_.Stored;
}

}  // namespace soak
