#pragma once
// The door's configuration file: line 1 the drop file's path, line 2 not
// used, line 3 the sysop's name; anything after is not read.
#include "app/app.h"

namespace scrawlx {

// Fills DropFilePath, SysopName and UserName from Setup.ConfigPath, or ends
// with the not-found or the configuration-error screen.
void ReadConfigFile(App& app);

}  // namespace scrawlx
