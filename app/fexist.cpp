#include "app/fexist.h"

#include "platform/files.h"

namespace scrawlx {

int16_t FileExists(std::string_view name) { return platform::FileMatchExists(name) ? 1 : 0; }

}  // namespace scrawlx
