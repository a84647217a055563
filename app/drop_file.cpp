#include "app/drop_file.h"

#include "app/startup_screen.h"
#include "doorkit/call/drop_file.h"

namespace scrawlx {
namespace {

// The caller's fields of `setup` from what the drop file says; the node
// only where --node gave none.
void TakeCaller(CallSetup& setup, const doorkit::DoorCaller& caller) {
  setup.PortText = caller.PortText;
  setup.PortError = caller.PortError;
  setup.ConnectionText = caller.ConnectionText;
  // A DOOR32.SYS caller is known here by their handle where they have one.
  bool byAlias = caller.Format == doorkit::DropFileFormat::Door32 && !caller.Alias.empty();
  setup.UserName = byAlias ? caller.Alias : caller.Name;
  setup.GraphicsText = caller.GraphicsText;
  setup.MinutesText = caller.MinutesText;
  setup.CallerRows = caller.CallerRows;
  if (setup.NodeSwitch < 0 && caller.Node >= 0) setup.Node = caller.Node;
  setup.DropStream = caller.Stream;
  setup.DropBoard = caller.Board;
}

}  // namespace

void ReadDropFile(App& app) {
  CallSetup& setup = app.Setup;
  if (setup.LocalMode) return;
  doorkit::DropFileRead read = doorkit::ReadDropFile(setup.DropFilePath);
  if (!read.Error.empty()) DropFileError(app, read.Error, read.ListNames);
  setup.DropFileRead = true;
  TakeCaller(setup, read.Caller);
}

}  // namespace scrawlx
