#pragma once
// The board's drop file, read by the kit, fills the caller's fields of
// CallSetup.
#include "app/app.h"
#include "doorkit/call/drop_file.h"

namespace scrawlx {

// The caller's fields of `setup` from what the drop file says; the node
// only where --node gave none.
void TakeCaller(CallSetup& setup, const doorkit::DoorCaller& caller);

// Does nothing in a local run. Otherwise reads the drop file at
// DropFilePath, or ends with the drop-file screen that says what is wrong.
void ReadDropFile(App& app);

}  // namespace scrawlx
