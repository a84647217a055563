#pragma once
// One node of the soak: a caller who calls the door again and again until
// the soak's end, posting a few lines each call, each line unique. The
// door is started as a board starts it: a DOOR32.SYS of its own naming a
// socket pair or an accepted TCP connection, or --connect back to a port
// the board listens on.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "soak/wall_watch.h"

namespace soak {

struct Shared {
  std::string Binary;             // the door
  std::filesystem::path WallDir;  // the directory every node runs in
  std::filesystem::path Log;      // the call log every node appends to
  int PostsPerCall = 3;
  int StepMs = 20000;  // the longest the door may take over one step
  std::chrono::steady_clock::time_point End;
  WallWatch* Watch = nullptr;
  std::function<void(const std::string&)> Fault;
};

enum class Way { SocketPair, TcpHandedOver, TcpConnect };

struct Post {
  std::string Line;  // as the wall stores it
  bool Acknowledged = false;  // the redrawn wall showed it
};

// What one node did, for the figures and the checks against the log.
struct NodeRecord {
  int Node = 0;
  Way Via = Way::SocketPair;
  std::filesystem::path Dir;   // its drop file and the doors' standard error
  std::vector<int> CallPosts;  // acknowledged posts of each call, in order
  int CleanCalls = 0;          // calls that posted every line and ended with status 0
  std::vector<Post> Posts;
};

// Calls until `shared.End`; writes the node's drop file first.
NodeRecord RunNode(const Shared& shared, int node);

const char* WayName(Way way);

}  // namespace soak
