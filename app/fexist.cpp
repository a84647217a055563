#include "app/fexist.h"

namespace scrawlx {

int16_t FileExists(std::string_view) { return 0; }

}  // namespace scrawlx
