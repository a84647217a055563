/*
 * Plays one node that calls the door over and over and judges it by what the caller's screen
 * shows. A Node sets up its drop file, error file and listener once, and Run repeats Call until
 * the shared end time. Call starts a DoorProcess, reads its connection through a CallerLine and
 * posts with PostOne, which waits for the screen to react before it sends the next key. Results
 * gather in a NodeRecord, while faults and wall lines go to the objects that the nodes share.
 */
#include "soak/soak_caller.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "soak/soak_line.h"

namespace soak {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Rows 4 to 20 are 17 rows, one for each line of the wall.
constexpr int BarRow = 22, WallTop = 4, WallBottom = 20;
// The bar reads "yah  nah", so the second column is the first plus three letters and two spaces:
// 34 + 5 = 39.
constexpr int YahColumn = 34, NahColumn = 39, BarGreen = 2;

std::string Two(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// The door's program, started in `dir` with the caller's connection as
// descriptor 3 (`doorEnd`, unless it connects by itself) and standard
// error appended to `err`. Killed if still running at the end.
class DoorProcess {
 public:
  DoorProcess(const std::vector<std::string>& args, const fs::path& dir, int err, int doorEnd) {
    // The pointer array is built before the fork, because allocating memory in the child of a
    // threaded program could deadlock.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    pid_ = fork();
    // The parent leaves here, and so does a failed fork, whose pid of -1 makes Started() false.
    if (pid_ != 0) return;
    // Only calls safe after a fork in a program with threads, up to exec.
    setsid();
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    // `err` may itself be descriptor 3, so it is copied to 2 before the door's end is put on 3.
    dup2(err, 2);
    // dup2 of 3 onto itself would change nothing and leave close-on-exec set, so the flag is
    // cleared by hand.
    if (doorEnd == 3)
      fcntl(3, F_SETFD, 0);
    else if (doorEnd >= 0)
      dup2(doorEnd, 3);
    // Descriptor 3 is spared only when it carries the connection.
    for (int fd = doorEnd >= 0 ? 4 : 3; fd < 1024; ++fd) close(fd);
    // The soak ignores SIGPIPE, and an ignored signal stays ignored across exec, so the door gets
    // the default back.
    signal(SIGPIPE, SIG_DFL);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execv(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  ~DoorProcess() {
    // Once the status is known the process has been reaped and its pid may belong to another, so
    // it must not be signalled.
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // The exit status (-1 for a signal) once it has ended.
  std::optional<int> Status() {
    int status = 0;
    // A child can be reaped only once, so the result is kept for later calls.
    if (!status_ && pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_)
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Binds to port 0, so the kernel picks a free port, which getsockname then reads back into `port`.
// Returns -1 on failure.
int LoopbackListener(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  port = ntohs(at.sin_port);
  return fd;
}

int AcceptWithin(int listener, int ms) {
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return -1;
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

int ConnectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = htons(static_cast<uint16_t>(port));
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

class Node {
 public:
  Node(const Shared& shared, int node) : shared_(shared), name_(Two(node)) {
    record_.Node = node;
    // Spreads the nodes over the three ways: node 1 is handed a TCP connection, node 2 uses
    // --connect, node 3 a socket pair, node 4 starts over.
    record_.Via = static_cast<Way>(node % 3);
    fs::path dir = record_.Dir = shared.WallDir.parent_path() / ("node" + name_);
    fs::create_directories(dir);
    dropFile_ = dir / "DOOR32.SYS";
    std::ofstream(dropFile_, std::ios::binary)
        << "2\r\n3\r\n38400\r\nSOAK BOARD\r\n" << node << "\r\nSoak Caller " << name_ << "\r\nSoak Caller "
        << name_ << "\r\n10\r\n60\r\n1\r\n" << node << "\r\n";
    err_ = open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    listener_ = record_.Via == Way::SocketPair ? -1 : LoopbackListener(port_);
  }
  ~Node() {
    if (err_ >= 0) close(err_);
    if (listener_ >= 0) close(listener_);
  }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  NodeRecord Run() {
    if (err_ < 0 || (record_.Via != Way::SocketPair && listener_ < 0)) {
      Fault("cannot set up the node");
      return record_;
    }
    // The end time is tested only between calls, so a call under way at the end is still finished
    // and checked.
    for (int call = 0; Clock::now() < shared_.End; ++call) Call(call);
    return record_;
  }

 private:
  void Fault(const std::string& what) { shared_.Fault("node " + name_ + ": " + what); }

  std::vector<std::string> Args() const {
    // The configuration file is named relative to WallDir, which the child enters before exec.
    std::vector<std::string> args{shared_.Binary, "scrawlx.cfg", "--dropfile=" + dropFile_.string(),
                                  "--node=" + std::to_string(record_.Node), "--log=" + shared_.Log.string()};
    if (record_.Via == Way::TcpConnect) {
      args.push_back("--connect=127.0.0.1:" + std::to_string(port_));
      args.push_back("--telnet");
    }
    return args;
  }

  // The door and the caller's end of its connection, as this node's way
  // starts them.
  std::unique_ptr<DoorProcess> Start(int& callerFd) {
    int doorEnd = -1;
    callerFd = -1;
    if (record_.Via == Way::SocketPair) {
      int pair[2];
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0) {
        callerFd = pair[0];
        doorEnd = pair[1];
      }
    } else if (record_.Via == Way::TcpHandedOver) {
      // The connect succeeds before anyone accepts, because the kernel completes it in the
      // listener's backlog; one thread can therefore do both ends in turn.
      callerFd = ConnectTo(port_);
      doorEnd = callerFd >= 0 ? AcceptWithin(listener_, shared_.StepMs) : -1;
    }
    if (record_.Via != Way::TcpConnect && doorEnd < 0) return nullptr;
    auto door = std::make_unique<DoorProcess>(Args(), shared_.WallDir, err_, doorEnd);
    // A copy kept here would hold the connection open after the door exits, and the caller would
    // never read its end.
    if (doorEnd >= 0) close(doorEnd);  // the door holds its end alone
    // Here the door does the connecting, so accepting has to come after its start. On a timeout
    // callerFd is -1, which Call reports.
    if (record_.Via == Way::TcpConnect) callerFd = AcceptWithin(listener_, shared_.StepMs);
    return door;
  }

  bool Selected(const CallerLine& line, int column) const {
    return line.Screen().At(BarRow, column).Bg == BarGreen;
  }
  // Marks the door as ready for a choice. PostOne's space relies on nah being selected, and so
  // does the Enter that ends the call.
  bool BarWithNah(const CallerLine& line) const {
    return line.Screen().Row(BarRow).find("wall?  yah  nah") != std::string::npos && Selected(line, NahColumn) &&
           !Selected(line, YahColumn);
  }
  // The wall on the caller's screen, told to the watch as a version of it.
  void TellShownWall(const CallerLine& line) const {
    std::vector<std::string> wall;
    for (int row = WallTop; row <= WallBottom; ++row) wall.push_back(e2e::Trim(line.Screen().Row(row)));
    shared_.Watch->Shown(wall);
  }
  // Compares whole trimmed rows, so a post ending its text in p1 is not mistaken for one with p10.
  int RowsShowing(const CallerLine& line, const std::string& text) const {
    int n = 0;
    for (int row = WallTop; row <= WallBottom; ++row) n += e2e::Trim(line.Screen().Row(row)) == text;
    return n;
  }

  // One post: yah, the text, Enter, and the redrawn wall showing it.
  bool PostOne(CallerLine& line, int call, int n) {
    // Node 7, call 2, post 0 gives "n07 c2 p0 - (soak caller 07)". Only "n07 c2 p0" is typed; the
    // rest is expected from the door.
    Post post{"n" + name_ + " c" + std::to_string(call) + " p" + std::to_string(n) + " - (soak caller " +
              name_ + ")"};
    std::string text = post.Line.substr(0, post.Line.find(" - ("));
    // Announced before typing, since the watcher thread may read the line from the file before
    // this caller sees it.
    shared_.Watch->Expect(post.Line);
    bool typed = line.Send(" ", shared_.StepMs) &&
                 line.WaitUntil([&] { return Selected(line, YahColumn); }, shared_.StepMs) &&
                 line.Send("\r", shared_.StepMs) &&
                 line.WaitUntil([&] { return line.Screen().Row(BarRow).find("(soak caller " + name_ + ") - ") !=
                                             std::string::npos; },
                                shared_.StepMs) &&
                 line.Send(text + "\r", shared_.StepMs);
    if (!typed) {
      Fault("call " + std::to_string(call) + ": the post field never opened");
      return false;
    }
    // Recorded as soon as the text is sent, so a post that never shows stays listed as
    // unacknowledged and is still compared with what was stored.
    record_.Posts.push_back(post);
    bool shown = line.WaitUntil([&] { return BarWithNah(line) && RowsShowing(line, post.Line) > 0; },
                                shared_.StepMs);
    if (!shown) {
      Fault("call " + std::to_string(call) + ": the wall never showed \"" + post.Line + "\"");
      return false;
    }
    // A wrong count is a fault, but the post was shown and still counts as acknowledged.
    if (int times = RowsShowing(line, post.Line); times != 1)
      Fault("the redrawn wall shows \"" + post.Line + "\" " + std::to_string(times) + " times");
    record_.Posts.back().Acknowledged = true;
    TellShownWall(line);
    return true;
  }

  // Every path adds exactly one entry to CallPosts, because the log check pairs entries with
  // logged calls by position.
  void Call(int call) {
    int callerFd = -1;
    std::unique_ptr<DoorProcess> door = Start(callerFd);
    std::string which = "call " + std::to_string(call) + ": ";
    if (!door || !door->Started() || callerFd < 0) {
      if (callerFd >= 0) close(callerFd);
      Fault(which + "the door could not be started on its connection");
      record_.CallPosts.push_back(0);
      return;
    }
    // CallerLine reads until nothing is left, which on a blocking descriptor would hang.
    fcntl(callerFd, F_SETFL, fcntl(callerFd, F_GETFL) | O_NONBLOCK);
    // Owns callerFd from here on. Being declared after `door`, it closes the connection before the
    // door's destructor runs.
    CallerLine line(callerFd);
    int acked = 0;
    if (!line.WaitUntil([&] { return BarWithNah(line); }, shared_.StepMs)) {
      Fault(which + "no wall");
    } else {
      TellShownWall(line);
      while (acked < shared_.PostsPerCall && PostOne(line, call, acked)) ++acked;
    }
    record_.CallPosts.push_back(acked);
    if (acked < shared_.PostsPerCall) return;  // the door is killed: its log line may be missing
    line.Send("\r", shared_.StepMs);  // nah, preselected
    std::optional<int> status = WaitExit(line, *door);
    // An empty status also compares unequal to 0, so a door that never ended lands here too.
    if (status != 0)
      Fault(which + (status ? "the door ended with status " + std::to_string(*status) : "the door did not end"));
    else
      ++record_.CleanCalls;
  }

  // Keeps reading while it waits, so a door with output left to send is not stuck on a full
  // connection. After the close WaitUntil returns at once, hence the sleep.
  std::optional<int> WaitExit(CallerLine& line, DoorProcess& door) const {
    auto until = Clock::now() + std::chrono::milliseconds(shared_.StepMs);
    while (!door.Status() && Clock::now() < until) {
      if (line.Closed())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      else
        line.WaitUntil([&] { return door.Status().has_value(); }, 20);
    }
    return door.Status();
  }

  const Shared& shared_;
  std::string name_;
  NodeRecord record_;
  fs::path dropFile_;
  int err_ = -1;
  int listener_ = -1;
  int port_ = 0;
};

}  // namespace

const char* WayName(Way way) {
  switch (way) {
    case Way::SocketPair: return "socket pair";
    case Way::TcpHandedOver: return "TCP handed over";
    case Way::TcpConnect: return "TCP --connect";
  }
  return "?";
}

NodeRecord RunNode(const Shared& shared, int node) { return Node(shared, node).Run(); }

}  // namespace soak
