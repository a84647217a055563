#pragma once
// Module FEXIST: whether a file matching a name exists.
#include <cstdint>
#include <string_view>

namespace scrawlx {

int16_t FileExists(std::string_view name);

}  // namespace scrawlx
