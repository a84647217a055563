#pragma once
// Module FEXIST: whether a file matching a name exists. Names match as DOS
// matches them (any letter case, `\` or `/`, `*` and `?` in the last part);
// directories never match.
#include <cstdint>
#include <string_view>

namespace scrawlx {

int16_t FileExists(std::string_view name);

}  // namespace scrawlx
