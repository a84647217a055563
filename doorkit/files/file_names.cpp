/*
 * Passes each name lookup and path question straight to the platform layer, so callers need only
 * the doorkit header; nothing is cached or checked on the way, and an empty result reaches the
 * caller as it is.
 */
#include "doorkit/files/file_names.h"

#include "platform/files.h"

namespace doorkit {

std::optional<std::string> ResolvePath(std::string_view name) { return platform::ResolvePath(name); }
std::optional<std::string> FindFileMatch(std::string_view name) { return platform::FindFileMatch(name); }
bool FileMatchExists(std::string_view name) { return platform::FileMatchExists(name); }
std::string FollowLinks(const std::string& path) { return platform::FollowLinks(path); }
bool IsPlainFile(const std::string& path) { return platform::IsPlainFile(path); }
bool NameTaken(const std::string& path) { return platform::NameTaken(path); }
std::string DirectoryOf(const std::string& path) { return platform::DirectoryOf(path); }

}  // namespace doorkit
