#pragma once
// Names of the files a door keeps and reads, found as DOS finds them: any
// letter case in every component, `\` as well as `/` between components,
// DOS wildcards (`*`, `?`) in the last one; and what stands at a name.
#include <optional>
#include <string>
#include <string_view>

namespace doorkit {

// The existing path that `name` names, each component matched without
// regard to the case of A-Z (an exact match first); no wildcards. Empty
// when nothing has the name. A link that loops counts as existing.
std::optional<std::string> ResolvePath(std::string_view name);

// The first regular file (in byte order of names) that `name` matches, its
// last component a DOS pattern; directories never match. Empty when none.
std::optional<std::string> FindFileMatch(std::string_view name);
// Whether FindFileMatch finds one.
bool FileMatchExists(std::string_view name);

// The file that `path` stands for, symbolic links at its end followed;
// `path` itself when it is no link, empty on a loop.
std::string FollowLinks(const std::string& path);
// Whether `path` itself, no symbolic link, is a regular file.
bool IsPlainFile(const std::string& path);
// Whether anything at all has the name `path` (a dangling link included).
bool NameTaken(const std::string& path);
// The directory part of `path` ("." when it has none).
std::string DirectoryOf(const std::string& path);

}  // namespace doorkit
