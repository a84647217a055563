// Posts under load: many wall doors (the built scrawlx, each on a socket
// pair, this process every caller) posting on one wall, each caller posting
// again as soon as the redrawn wall shows its line. Posts a second, the
// time from Enter to the redrawn wall, and whether any post was lost (the
// soak's watch of the wall's versions), beside a bare store loop (lock,
// write, fsync, rename, directory fsync) run by as many processes on the
// same disk in the same run.
//
// POSTS_SECONDS (default 20, half of them the doors') and POSTS_DOORS
// (default 50) set its size; POSTS_DOOR names another build of the door to
// time, for figures before and after a change.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "soak/wall_watch.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int StepMs = 20000;  // the longest a door may take over one step
constexpr int BarRow = 22, WallTop = 4, WallBottom = 20;
constexpr int YahColumn = 34, NahColumn = 39, BarGreen = 2;

int Setting(const char* name, int fallback) {
  const char* text = std::getenv(name);
  int value = text ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// A wall's worth of bytes, as the door stores it.
std::string WallBytes(int post) {
  std::string text;
  for (int i = 0; i < 17; ++i) text += "n01 p" + std::to_string(post + i) + " - (bench caller 01)\r\n";
  return text;
}

// One process of the bare loop: stores until `end`; how many.
long BareStores(int dirFd, const std::string& temp, const std::string& wall, Clock::time_point end) {
  long stores = 0;
  while (Clock::now() < end) {
    if (flock(dirFd, LOCK_EX) != 0) break;
    const std::string text = WallBytes(static_cast<int>(stores));
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool done = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                fsync(fd) == 0;
    if (fd >= 0) close(fd);
    done = done && rename(temp.c_str(), wall.c_str()) == 0 && fsync(dirFd) == 0;
    flock(dirFd, LOCK_UN);
    if (!done) break;
    ++stores;
  }
  return stores;
}

// The bare loop's processes, forked before any thread: each runs the loop
// for as long as it is told, as often as it is told.
class BareLoop {
 public:
  BareLoop(const fs::path& dir, int processes) {
    fs::create_directories(dir);
    if (pipe(orders_) != 0 || pipe(counts_) != 0) return;
    for (int i = 0; i < processes; ++i) {
      pid_t pid = fork();
      if (pid == 0) Work(dir);
      children_.push_back(pid);
    }
    close(orders_[0]);
    close(counts_[1]);
  }
  ~BareLoop() {
    close(orders_[1]);  // each process ends at the end of its orders
    close(counts_[0]);
    for (pid_t pid : children_) waitpid(pid, nullptr, 0);
  }
  BareLoop(const BareLoop&) = delete;
  BareLoop& operator=(const BareLoop&) = delete;

  // Every process stores for `seconds`; the stores made, all told.
  long Run(double seconds) {
    const int64_t end = (Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(seconds))).time_since_epoch().count();
    for (size_t i = 0; i < children_.size(); ++i)
      if (write(orders_[1], &end, sizeof end) != sizeof end) return 0;
    long total = 0, stores = 0;
    for (size_t i = 0; i < children_.size(); ++i)
      if (read(counts_[0], &stores, sizeof stores) == sizeof stores) total += stores;
    return total;
  }

 private:
  [[noreturn]] void Work(const fs::path& dir) {
    close(orders_[1]);
    close(counts_[0]);
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string temp = (dir / ("BARE.DAT.tmp." + std::to_string(getpid()))).string();
    const std::string wall = (dir / "BARE.DAT").string();
    for (int64_t end; read(orders_[0], &end, sizeof end) == sizeof end;) {
      long stores = dirFd < 0 ? 0 : BareStores(dirFd, temp, wall, Clock::time_point(Clock::duration(end)));
      if (write(counts_[1], &stores, sizeof stores) != sizeof stores) break;
    }
    _exit(0);
  }

  int orders_[2] = {-1, -1}, counts_[2] = {-1, -1};
  std::vector<pid_t> children_;
};

// Faults the watch or a caller found: counted, the first few told.
struct Faults {
  std::atomic<long> Count{0};
  void Add(const std::string& what) {
    if (++Count <= 5) std::fprintf(stderr, "bench-posts: FAULT: %s\n", what.c_str());
  }
};

struct CallerFigures {
  std::vector<double> LatencyMs;  // Enter to the redrawn wall, each post entered in a phase
  long Sent = 0, Shown = 0;       // posts whose Enter went out, and those the wall showed
  long InPhase = 0;               // posts shown before their phase ended
};

// The doors' phases, between which the callers wait and the bare loop runs.
class Phases {
 public:
  explicit Phases(int callers) : callers_(callers) {}

  // A caller's wait for the next phase; false once there is none. `end`
  // is the phase's end.
  bool Await(int& seen, Clock::time_point& end) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return over_ || phase_ > seen; });
    seen = phase_;
    end = end_;
    return !over_;
  }
  // A caller is done with its phase.
  void Park() {
    std::lock_guard lock(mutex_);
    ++parked_;
    changed_.notify_all();
  }
  // Runs a phase until `end`, then waits for every caller to park.
  void Run(Clock::time_point end) {
    std::unique_lock lock(mutex_);
    end_ = end;
    ++phase_;
    parked_ = 0;
    changed_.notify_all();
    changed_.wait(lock, [&] { return parked_ == callers_; });
  }
  void Finish() {
    std::lock_guard lock(mutex_);
    over_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int callers_, phase_ = 0, parked_ = 0;
  bool over_ = false;
  Clock::time_point end_;
};

struct Shared {
  soak::WallWatch* Watch = nullptr;
  Faults* Fault = nullptr;
  std::latch* Ready = nullptr;  // each caller, once it sees the wall
  Phases* Phase = nullptr;
};

// One caller: waits for the wall, then in each phase posts until its end,
// each post as soon as the last one showed; at the end answers nah.
class Caller {
 public:
  Caller(e2e::Session& line, int node, Shared& shared) : line_(line), name_(Two(node)), shared_(shared) {}

  CallerFigures Go() {
    bool ready = line_.WaitUntil([&] { return BarWithNah(); }, StepMs);
    if (!ready) shared_.Fault->Add("caller " + name_ + ": no wall");
    shared_.Ready->count_down();
    int seen = 0, n = 0;
    for (Clock::time_point end; shared_.Phase->Await(seen, end); shared_.Phase->Park())
      while (ready && Clock::now() < end) ready = PostOne(n++, end);
    if (ready) line_.Send("\r");  // nah, preselected
    line_.WaitExit(StepMs);
    return figures_;
  }

 private:
  bool Selected(int column) const { return line_.At(BarRow, column).Bg == BarGreen; }
  bool BarWithNah() const {
    return line_.Row(BarRow).find("wall?  yah  nah") != std::string::npos && Selected(NahColumn) &&
           !Selected(YahColumn);
  }
  std::vector<std::string> ShownWall() const {
    std::vector<std::string> wall;
    for (int row = WallTop; row <= WallBottom; ++row) wall.push_back(e2e::Trim(line_.Row(row)));
    return wall;
  }

  bool PostOne(int n, Clock::time_point end) {
    const std::string text = "n" + name_ + " p" + std::to_string(n);
    const std::string stored = text + " - (bench caller " + name_ + ")";
    shared_.Watch->Expect(stored);
    line_.ClearReceived();
    line_.Send(" ");
    bool open = line_.WaitUntil([&] { return Selected(YahColumn); }, StepMs);
    if (open) line_.Send("\r");
    if (!open || !line_.WaitRow(BarRow, "(bench caller " + name_ + ") - ", StepMs)) {
      shared_.Fault->Add("caller " + name_ + ": the post field never opened");
      return false;
    }
    const Clock::time_point enter = Clock::now();
    line_.Send(text + "\r");
    ++figures_.Sent;
    auto shows = [&] {
      if (!BarWithNah()) return false;
      std::vector<std::string> wall = ShownWall();
      return std::find(wall.begin(), wall.end(), stored) != wall.end();
    };
    if (!line_.WaitUntil(shows, StepMs)) {
      shared_.Fault->Add("caller " + name_ + ": the wall never showed \"" + stored + "\"");
      return false;
    }
    const Clock::time_point shown = Clock::now();
    ++figures_.Shown;
    figures_.InPhase += shown <= end;
    shared_.Watch->Shown(ShownWall());
    figures_.LatencyMs.push_back(std::chrono::duration<double, std::milli>(shown - enter).count());
    return true;
  }

  e2e::Session& line_;
  std::string name_;
  Shared& shared_;
  CallerFigures figures_;
};

struct Figures {
  double DoorsPerSecond = 0, BarePerSecond = 0, P50Ms = 0, P99Ms = 0;
  long Posts = 0, Lost = 0;
};

// The doors' wall, seeded with lines of its own so that each is unique.
void SeedWall(const fs::path& wallDir, soak::WallWatch& watch) {
  std::ofstream(wallDir / "scrawlx.cfg", std::ios::binary) << "-\r\nthe bench's nodes\r\nBench Sysop\r\n";
  std::ofstream wall(wallDir / "SCRAWLX.DAT", std::ios::binary);
  for (int i = 1; i <= 17; ++i) {
    std::string line = "seed " + std::to_string(i) + " - (the bench)";
    watch.Expect(line);
    wall << line << "\r\n";
  }
}

// The door of node `n`, in `wallDir`, its caller on a socket pair.
std::unique_ptr<e2e::Session> StartDoor(const fs::path& base, const fs::path& wallDir, int n) {
  const char* program = std::getenv("POSTS_DOOR");
  const fs::path dir = base / ("node" + Two(n));
  fs::create_directories(dir);
  std::ofstream(dir / "DOOR32.SYS", std::ios::binary)
      << "2\r\n3\r\n38400\r\nBENCH BOARD\r\n" << n << "\r\nBench Caller " << Two(n) << "\r\nBench Caller "
      << Two(n) << "\r\n10\r\n60\r\n1\r\n" << n << "\r\n";
  e2e::Launch launch;
  launch.Program = program && *program ? program : SCRAWLX_BINARY;
  launch.Args = {"scrawlx.cfg", "--dropfile=" + (dir / "DOOR32.SYS").string(), "--node=" + std::to_string(n),
                 "--socket=3"};
  launch.Dir = wallDir;
  launch.Stderr = dir / "stderr";
  return std::make_unique<e2e::Session>(launch);
}

// Rounds of the bare loop and the doors, `phase` seconds each.
Figures PostsUnderLoad(const fs::path& base, int doors, int rounds, double phase) {
  BareLoop bare(base / "bare", doors);  // forked before any thread
  const fs::path wallDir = base / "wall";
  fs::create_directories(wallDir);
  Faults faults;
  soak::WallWatch watch(wallDir / "SCRAWLX.DAT", [&](const std::string& what) { faults.Add("wall: " + what); });
  SeedWall(wallDir, watch);
  // Every door before any thread, so that each fork copies one thread.
  std::vector<std::unique_ptr<e2e::Session>> lines;
  for (int n = 1; n <= doors; ++n) lines.push_back(StartDoor(base, wallDir, n));

  std::latch ready(doors);
  Phases phases(doors);
  Shared shared{&watch, &faults, &ready, &phases};
  std::vector<CallerFigures> figures(static_cast<size_t>(doors));
  std::vector<std::thread> callers;
  for (size_t i = 0; i < lines.size(); ++i)
    callers.emplace_back([&, i] { figures[i] = Caller(*lines[i], static_cast<int>(i) + 1, shared).Go(); });
  ready.wait();
  std::atomic<bool> stop{false};
  std::thread watcher([&] {
    while (!stop) {
      watch.Sample();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  long bareStores = 0;
  double bareSeconds = 0;
  for (int round = 0; round < rounds; ++round) {
    Clock::time_point start = Clock::now();
    bareStores += bare.Run(phase);
    bareSeconds += Seconds(Clock::now() - start);
    phases.Run(Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(phase)));
  }
  phases.Finish();
  for (std::thread& t : callers) t.join();
  stop = true;
  watcher.join();
  watch.Sample();
  lines.clear();

  Figures out;
  std::vector<double> latencies;
  long sent = 0, shown = 0, inPhase = 0;
  for (const CallerFigures& f : figures) {
    latencies.insert(latencies.end(), f.LatencyMs.begin(), f.LatencyMs.end());
    sent += f.Sent;
    shown += f.Shown;
    inPhase += f.InPhase;
  }
  std::sort(latencies.begin(), latencies.end());
  out.Posts = shown;
  out.DoorsPerSecond = static_cast<double>(inPhase) / (rounds * phase);
  out.BarePerSecond = bareSeconds > 0 ? static_cast<double>(bareStores) / bareSeconds : 0;
  if (!latencies.empty()) {
    out.P50Ms = latencies[latencies.size() / 2];
    out.P99Ms = latencies[latencies.size() * 99 / 100];
  }
  out.Lost = sent - shown + faults.Count;
  return out;
}

}  // namespace

int main() {
  const int seconds = Setting("POSTS_SECONDS", 20);
  const int doors = Setting("POSTS_DOORS", 50);
  // The bare loop and the doors take turns of 2.5 s, so that both meet the
  // same disk on a machine that others share.
  const int rounds = std::max(1, seconds / 5);
  signal(SIGPIPE, SIG_IGN);
  std::string scratch = (fs::temp_directory_path() / "scrawlx-bench-posts-XXXXXX").string();
  if (!mkdtemp(scratch.data())) {
    std::perror("bench-posts: mkdtemp");
    return 1;
  }
  const fs::path base = scratch;
  const Figures f = PostsUnderLoad(base, doors, rounds, seconds / (2.0 * rounds));
  std::printf("posts-under-load: %d doors %.0f posts/s, Enter to redrawn wall p50 %.1f ms, p99 %.1f ms, "
              "%ld posts, lost %ld; bare store loop %.0f posts/s; ratio %.2f\n",
              doors, f.DoorsPerSecond, f.P50Ms, f.P99Ms, f.Posts, f.Lost, f.BarePerSecond,
              f.BarePerSecond > 0 ? f.DoorsPerSecond / f.BarePerSecond : 0.0);
  std::error_code ignored;
  fs::remove_all(base, ignored);
  return f.Lost == 0 ? 0 : 1;
}
