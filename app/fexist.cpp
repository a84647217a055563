/*
 * Gives the kit's file match as 1 or 0.
 */
#include "app/fexist.h"

#include "doorkit/files/file_names.h"

namespace scrawlx {

int16_t FileExists(std::string_view name) { return doorkit::FileMatchExists(name) ? 1 : 0; }

}  // namespace scrawlx
