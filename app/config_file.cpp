#include "app/config_file.h"

#include "app/fexist.h"
#include "app/startup_screen.h"
#include "doorkit/prompts/text_utils.h"
#include "platform/files.h"

namespace scrawlx {

void ReadConfigFile(App& app) {
  CallSetup& setup = app.Setup;
  if (FileExists(setup.ConfigPath) == 0) StartupError(app, setup.ConfigPath + " Not Found!");
  std::vector<std::string> lines = platform::ReadTextLines(setup.ConfigPath, 3);
  if (lines.size() < 3) ConfigurationError(app);
  setup.DropFilePath = doorkit::UpperText(lines[0]);
  setup.SysopName = lines[2];
  setup.UserName = lines[2];
}

}  // namespace scrawlx
