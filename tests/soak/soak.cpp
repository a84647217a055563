// The soak: many callers at once on one wall for minutes, against the
// built door. Every post a caller saw acknowledged (the redrawn wall shows
// it) must be stored exactly once, nothing may be stored that nobody
// posted, every version of the wall file must hold 17 lines, and every
// call must end cleanly and be logged with its posts. Prints its figures;
// exits 1 on any fault.
//
// SOAK_SECONDS (default 180) and SOAK_CALLERS (default 30) set its size.
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "soak/soak_caller.h"
#include "soak/wall_watch.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int Setting(const char* name, int fallback) {
  const char* text = std::getenv(name);
  int value = text ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

// Every fault, counted; the first 50 different ones told on standard error
// as they happen (a fault in the file shows again in each later version).
class Faults {
 public:
  void Add(const std::string& what) {
    std::lock_guard lock(mutex_);
    ++count_;
    if (told_.size() < 50 && told_.insert(what).second) std::fprintf(stderr, "soak: FAULT: %s\n", what.c_str());
  }
  long Count() const {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  mutable std::mutex mutex_;
  long count_ = 0;
  std::set<std::string> told_;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The call log's lines per node: each call's end and posts, in order.
struct LoggedCall {
  std::string End;
  int Posts = -1;
};

std::map<int, std::vector<LoggedCall>> ReadLog(const fs::path& log, Faults& faults) {
  static const std::regex Line(R"(^\S+ node=(\d+) caller="[^"]*" via=\w+ end=(\w+) posts=(\d+) seconds=\d+)");
  std::map<int, std::vector<LoggedCall>> calls;
  std::istringstream in(ReadAll(log));
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, Line)) {
      faults.Add("a call log line not understood: " + line);
      continue;
    }
    calls[std::stoi(m[1])].push_back({m[2], std::stoi(m[3])});
  }
  return calls;
}

void CheckLog(const std::vector<soak::NodeRecord>& nodes, const fs::path& log, Faults& faults) {
  auto logged = ReadLog(log, faults);
  for (const soak::NodeRecord& node : nodes) {
    const std::vector<LoggedCall>& calls = logged[node.Node];
    std::string which = "node " + std::to_string(node.Node) + ": ";
    if (calls.size() != node.CallPosts.size()) {
      faults.Add(which + std::to_string(calls.size()) + " calls logged, " +
                 std::to_string(node.CallPosts.size()) + " made");
      continue;
    }
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].End != "quit" || calls[i].Posts != node.CallPosts[i])
        faults.Add(which + "call " + std::to_string(i) + " logged as end=" + calls[i].End +
                   " posts=" + std::to_string(calls[i].Posts) + ", acknowledged " +
                   std::to_string(node.CallPosts[i]));
  }
}

// The wall the soak starts from: 17 lines of its own, so that every line
// of the file is unique from the first version on.
void SeedWall(const fs::path& wall, soak::WallWatch& watch) {
  std::ofstream out(wall, std::ios::binary);
  for (size_t i = 1; i <= soak::WallLines; ++i) {
    std::string line = "seed " + std::to_string(i) + " - (the soak)";
    watch.Expect(line);
    out << line << "\r\n";
  }
}

}  // namespace

int main() {
  const int seconds = Setting("SOAK_SECONDS", 180);
  const int callers = Setting("SOAK_CALLERS", 30);
  signal(SIGPIPE, SIG_IGN);
  std::string scratch = (fs::temp_directory_path() / "scrawlx-soak-XXXXXX").string();
  if (!mkdtemp(scratch.data())) {
    std::perror("soak: mkdtemp");
    return 1;
  }
  const fs::path base = scratch, wallDir = base / "wall";
  fs::create_directories(wallDir);
  std::ofstream(wallDir / "scrawlx.cfg", std::ios::binary) << "-\r\nthe soak's nodes\r\nSoak Sysop\r\n";

  Faults faults;
  soak::WallWatch watch(wallDir / "SCRAWLX.DAT", [&](const std::string& what) { faults.Add("wall: " + what); });
  SeedWall(wallDir / "SCRAWLX.DAT", watch);
  watch.Sample();

  soak::Shared shared;
  shared.Binary = SCRAWLX_BINARY;
  shared.WallDir = wallDir;
  shared.Log = base / "calls.log";
  shared.End = Clock::now() + std::chrono::seconds(seconds);
  shared.Watch = &watch;
  shared.Fault = [&](const std::string& what) { faults.Add(what); };
  std::printf("soak: %d callers for %d s on one wall, %s\n", callers, seconds, SCRAWLX_BINARY);
  std::fflush(stdout);

  std::atomic<bool> stop{false};
  std::thread watcher([&] {
    while (!stop) {
      watch.Sample();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::vector<soak::NodeRecord> nodes(static_cast<size_t>(callers));
  std::vector<std::thread> threads;
  for (int n = 1; n <= callers; ++n)
    threads.emplace_back([&, n] { nodes[static_cast<size_t>(n - 1)] = soak::RunNode(shared, n); });
  for (std::thread& t : threads) t.join();
  stop = true;
  watcher.join();
  watch.Sample();
  soak::WatchFigures seen = watch.Figures();

  long calls = 0, clean = 0, posts = 0, acknowledged = 0, lost = 0;
  long via[3] = {0, 0, 0};
  for (const soak::NodeRecord& node : nodes) {
    calls += static_cast<long>(node.CallPosts.size());
    clean += node.CleanCalls;
    ++via[static_cast<int>(node.Via)];
    for (const soak::Post& post : node.Posts) {
      ++posts;
      acknowledged += post.Acknowledged;
      bool stored = watch.Seen(post.Line);
      if (post.Acknowledged != stored)
        faults.Add(std::string(stored ? "a post stored but never acknowledged" : "an acknowledged post never stored") +
                   ": \"" + post.Line + "\"");
      lost += !(post.Acknowledged && stored);
    }
    std::string err = ReadAll(node.Dir / "stderr");
    if (!err.empty()) faults.Add("node " + std::to_string(node.Node) + " standard error: " + err.substr(0, 200));
  }
  if (faults.Count() == 0) CheckLog(nodes, shared.Log, faults);

  std::printf("soak: %ld on socket pairs, %ld on TCP handed over, %ld on TCP --connect\n", via[0], via[1], via[2]);
  std::printf("soak: calls %ld (%ld clean), posts %ld, acknowledged %ld, lost %ld\n", calls, clean, posts,
              acknowledged, lost);
  std::printf("soak: wall versions read %ld, shown %ld; lines stored %ld; breaks in their order %ld\n",
              seen.FileVersions, seen.ShownVersions, seen.Stored, seen.Breaks);
  std::printf("soak: faults %ld\n", faults.Count());
  if (faults.Count() != 0 || calls == 0) {
    std::printf("soak: FAILED; the run's files are kept in %s\n", base.c_str());
    return 1;
  }
  std::error_code ignored;
  fs::remove_all(base, ignored);
  return 0;
}
