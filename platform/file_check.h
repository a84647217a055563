#pragma once
// Why a file the door must read cannot be read, in words for a sysop.
#include <string>
#include <string_view>

namespace platform {

// Empty when the regular file that `name` resolves to (as DOS finds names)
// can be opened for reading; otherwise the reason: "Is a Directory",
// "Permission denied" and the like.
std::string FileReadProblem(std::string_view name);

}  // namespace platform
