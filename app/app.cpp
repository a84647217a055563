/*
 * Gathers the descriptors from both sources of a stream, switches and drop file.
 */
#include "app/app.h"

namespace scrawlx {

std::vector<int> CallerDescriptors(const CallSetup& setup) {
  return doorkit::CallerDescriptors(setup.Switches, setup.DropStream);
}

}  // namespace scrawlx
