#pragma once
// What a door reports beside the call: lines on standard error, which the
// caller's stream never carries, and a log file that several doors
// append to at once, one whole line a write.
#include <span>
#include <string>
#include <string_view>

namespace doorkit {

// Writes `text` and a line end to standard error, unless it is closed or
// is the same open file as one of `callerFds`.
void LogLine(std::string_view text, std::span<const int> callerFds);
// A message before the call opened: as LogLine, but written to a terminal
// on standard error even when it is the caller's stream too (a person
// started the door by hand, and no caller's screen is there yet).
void StartupLine(std::string_view text, std::span<const int> callerFds);
// Whether standard error is a terminal.
bool StandardErrorIsTerminal();

// Appends `line` and a line end to the log file `path`, made when missing;
// never waits (a FIFO nobody reads is a failure). Empty, or why it failed.
std::string AppendLogLine(const std::string& path, std::string_view line);
// The local date and time with the offset from UTC: "2026-12-24T11:56:25+01:00".
std::string LocalTimestamp();

}  // namespace doorkit
