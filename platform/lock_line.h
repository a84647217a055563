#pragma once
// The line of nodes waiting for a directory's lock to replace a file in
// it, kept in the order they came. The kernel hands a contended flock to
// its waiters in no fixed order, so under load one node may wait many
// times as long as the rest. A node that must wait makes the temporary
// file it will write anyway, named with the next number in line and
// locked while it waits; it waits on the file of the node ahead, which
// lets go as it gets the directory's lock, and then on that lock, where
// it is the one node waiting. The directory's lock stays what keeps the
// nodes apart: the line only orders the waits. A node that dies lets the
// node behind go on, its locks dying with it; its file is stale.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class LockLine {
 public:
  // Takes a place in the line for replacing `path`: the temporary file
  // beside it (named `path` + `tempSuffix` and the place) is made, locked,
  // named and flushed. Where the file system
  // cannot do so the node is not in line (InLine false) and waits for
  // the directory's lock alone, in the kernel's order.
  LockLine(const std::string& path, std::string_view tempSuffix);
  ~LockLine();  // the temporary file goes, unless Take handed it over
  LockLine(const LockLine&) = delete;
  LockLine& operator=(const LockLine&) = delete;

  bool InLine() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // Waits until the node ahead has the directory's lock or is gone: 0;
  // ETIMEDOUT at `deadlineNs` (MonotonicNs), EINTR after a stop signal.
  int AwaitTurn(int64_t deadlineNs);
  // Lets the node behind go on to the directory's lock: once this one
  // holds it.
  void Leave();
  // The temporary file, for the replace under the lock to write and
  // rename (its name in `name`); -1 when stale temporaries were removed
  // meanwhile and its name with them.
  int Take(std::string& name);

  // The name that marks a place in line, after `path` + the suffix: one
  // character no mkstemp name holds, then the number in five digits of 62.
  static constexpr char Mark = '~';
  static constexpr int Digits = 5;

 private:
  bool Enter(const std::string& dir, const std::string& head);

  std::string path_, name_;
  int fd_ = -1;
  std::vector<std::string> ahead_;  // the names before this one, the nearest last
};

// Whether the temporary file `name` belongs to a node that is in line
// now, which a removal of stale temporaries must leave.
bool HeldInLine(const std::string& name);

}  // namespace platform
