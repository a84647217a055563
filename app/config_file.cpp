/*
 * Reads three lines of the configuration into Setup, and ends with an error screen if it cannot.
 */
#include "app/config_file.h"

#include "app/fexist.h"
#include "app/startup_screen.h"
#include "app/text.h"
#include "doorkit/files/file_names.h"
#include "doorkit/files/text_files.h"

namespace scrawlx {

void ReadConfigFile(App& app) {
  CallSetup& setup = app.Setup;
  std::string shown = CleanMessage(setup.ConfigPath);
  if (FileExists(setup.ConfigPath) == 0 && !doorkit::ResolvePath(setup.ConfigPath))
    StartupError(app, shown + " Not Found!");
  std::vector<std::string> lines = doorkit::ReadTextLines(setup.ConfigPath, 3);
  // Too few lines can also mean that reading failed, so that cause is looked for before the file
  // is called short.
  if (lines.size() < 3) {
    if (std::string problem = doorkit::FileReadProblem(setup.ConfigPath); !problem.empty())
      StartupError(app, shown + " Cannot Be Read: " + problem + "!");
    ConfigurationError(app, shown + " Needs 3 Lines");
  }
  // --dropfile names the node's drop file; line 1 may then say anything.
  if (setup.DropFilePath.empty()) setup.DropFilePath = lines[0];
  setup.SysopName = lines[2];
  // Stands in until ReadDropFile puts the caller's name here; in a local run it stays.
  setup.UserName = lines[2];
}

}  // namespace scrawlx
