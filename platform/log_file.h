#pragma once
// A log that several doors append to at once: each line goes out in one
// write on a descriptor opened with O_APPEND, so lines never interleave.
#include <string>
#include <string_view>

namespace platform {

// Appends `line` and a line end to the file at `path`, creating it (mode
// 0644 less the umask) when missing. Never waits: a FIFO without a reader,
// or one whose reader does not read, is a failure. The empty text, or why
// it failed.
std::string AppendLogLine(const std::string& path, std::string_view line);

// The local date and time in ISO form with the offset from UTC:
// "2026-12-24T11:56:25+01:00".
std::string LocalTimestamp();

}  // namespace platform
