/*
 * Hands log lines, the terminal check and the timestamp to the platform functions of the same
 * names; nothing is kept or checked here, and AppendLogLine's result reaches the caller as it
 * came.
 */
#include "doorkit/files/door_log.h"

#include "platform/files.h"
#include "platform/log_file.h"

namespace doorkit {

void LogLine(std::string_view text, std::span<const int> callerFds) { platform::LogLine(text, callerFds); }
void StartupLine(std::string_view text, std::span<const int> callerFds) { platform::StartupLine(text, callerFds); }
bool StandardErrorIsTerminal() { return platform::StandardErrorIsTerminal(); }
std::string AppendLogLine(const std::string& path, std::string_view line) {
  return platform::AppendLogLine(path, line);
}
std::string LocalTimestamp() { return platform::LocalTimestamp(); }

}  // namespace doorkit
