#pragma once
// The board's drop file: DORINFOx.DEF, DOOR.SYS or DOOR32.SYS, chosen by
// the name in DropFilePath, fills the caller's fields of CallSetup.
#include "app/app.h"

namespace scrawlx {

// Does nothing in a local run. Otherwise reads every format whose name the
// path contains, in the order DORINFO, DOOR.SYS, DOOR32.SYS (the last one
// read stands), or ends with the drop-file screen when none could be read
// or a file has fewer lines than its format takes.
void ReadDropFile(App& app);

}  // namespace scrawlx
