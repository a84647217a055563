/*
 * Runs start-up in the order its data needs. The command line gives the configuration's path, the
 * configuration may give the drop file's path, and the drop file gives the caller; the call
 * settings are built from all of them.
 */
#include "app/main_line.h"

#include "app/config_file.h"
#include "app/door_settings.h"
#include "app/drop_file.h"
#include "app/startup_screen.h"
#include "doorkit/call/door_system.h"

namespace scrawlx {

void TakeCommandLine(App& app, const CommandLine& line) {
  CallSetup& setup = app.Setup;
  setup.CommandLine = line.Text;
  setup.Switches = line.Switches;
  setup.NodeSwitch = line.Node;
  setup.Node = line.Node;
  app.Log.Path = line.LogPath;
  // Checked only now, so that the log path, node and switches are already set if this ends the
  // run.
  if (!line.Error.empty()) StartupError(app, line.Error);
  setup.ConfigPath = line.ConfigPath;
  setup.LocalMode = line.LocalMode;
  setup.DropFilePath = line.DropFile;
  setup.EchoBase = line.EchoBase;
  setup.EchoAddress = line.Address.value_or(doorkit::FtnAddress{});
  setup.BoardName = line.BoardName;
}

// Port "0" makes CallVia answer local, and graphics "1" passes the ANSI check in AdmitCaller.
void SetLocalValues(CallSetup& setup) {
  setup.ConnectionText = "115200 BAUD,N,8,1";
  setup.PortText = "0";
  setup.GraphicsText = "1";
  setup.MinutesText = "300";
}

void RunStartup(App& app, const CommandLine& line) {
  // Taken first, so that the log's seconds include start-up.
  app.Log.StartTicks = doorkit::DoorTicks(app.Door);
  app.Setup.Title = std::string(DoorTitle);
  TakeCommandLine(app, line);
  if (app.Setup.LocalMode) SetLocalValues(app.Setup);
  ReadConfigFile(app);
  ReadDropFile(app);
  app.Settings = FillDoorCall(app.Setup);
}

}  // namespace scrawlx
