#pragma once
// The board's drop file, read by the kit, fills the caller's fields of
// CallSetup.
#include "app/app.h"

namespace scrawlx {

// Does nothing in a local run. Otherwise reads the drop file at
// DropFilePath, or ends with the drop-file screen that says what is wrong.
void ReadDropFile(App& app);

}  // namespace scrawlx
