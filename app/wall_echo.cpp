#include "app/wall_echo.h"

#include <cstring>
#include <span>
#include <vector>

#include "app/command_line.h"
#include "app/fault_report.h"
#include "app/post_text.h"
#include "app/text.h"
#include "app/wall_file.h"
#include "doorkit/echo/echo_exchange.h"
#include "doorkit/files/file_store.h"
#include "doorkit/files/text_files.h"

namespace scrawlx {
namespace {

constexpr std::string_view UnreachableNotice = "the shared wall cannot be reached now";
// A tosser holds the area's lock while it writes a message: a moment.
constexpr int AreaLockWaitMs = 5000;

void EchoFault(App& app, const std::string& fault) {
  if (app.Log.EchoFault.empty()) app.Log.EchoFault = fault;
  ReportFault(app, "shared wall: " + fault);
}

std::string RecordPath(const std::string& wallTarget) { return wallTarget + ".echo"; }

}  // namespace

std::string EchoBoardName(const CallSetup& setup) {
  for (const std::string& name : {setup.BoardName, setup.DropBoard, setup.SysopName}) {
    std::string clean(Trim(WithoutControlBytes(name)));
    if (!clean.empty()) return clean;
  }
  return "scrawlx";
}

void TakeEchoLines(App& app) {
  const CallSetup& setup = app.Setup;
  if (setup.EchoBase.empty()) return;
  std::string record;
  doorkit::EchoTake take;
  take.Checked = true;  // stays so when the wall's lock is not had: nothing of the area read
  WallAddition addition{
      [&](const std::string& target) {
        record = RecordPath(target);
        std::string text;
        doorkit::ReadWholeFile(record, text);
        take = doorkit::TakeNewLines(setup.EchoBase, doorkit::ParseEchoRecord(text), setup.EchoAddress, WallLineCount);
        std::vector<std::string> lines;
        for (const doorkit::EchoLine& line : take.Lines)
          lines.push_back(CleanPost(doorkit::EchoWallLine(line, WallLineColumns)));
        return lines;
      },
      [&] {
        // Not flushed, as the wall's rename is not: lost with the machine's
        // power, the newest lines are taken again (or, should the record
        // outlive the wall's rename, missed).
        const std::vector<std::string> lines = doorkit::EchoRecordLines(take.Record);
        if (int error = doorkit::ReplaceTextFile(record, lines, doorkit::Flush::None))
          EchoFault(app, record + ": cannot be written: " + std::strerror(error));
      },
      "shared lines not stored",
      // The lines are in the area still: a crash of the machine may cost
      // the rename (the old wall, and the record before them) but never
      // the wall.
      doorkit::Flush::FileOnly};
  WallStore store = AddWallLines(addition);
  app.Echo.MayPost = take.Checked;
  if (!take.Fault.empty()) EchoFault(app, take.Fault);
  if (!store.Fault.empty()) ReportFault(app, store.Fault);
}

void SendEchoLine(App& app, const std::string& post) {
  const CallSetup& setup = app.Setup;
  if (setup.EchoBase.empty() || !app.Echo.MayPost) return;
  const doorkit::DoorProgram& program = DoorProgram();
  doorkit::EchoPost echo{std::string(Trim(WithoutControlBytes(setup.UserName))), post, EchoBoardName(setup),
                         setup.EchoAddress, 0, std::string(program.Name) + " " + std::string(program.Version), 0};
  std::string fault = doorkit::PostEchoLine(setup.EchoBase, echo, AreaLockWaitMs);
  if (!fault.empty()) EchoFault(app, fault);
}

std::string EchoNotice(App& app) {
  if (app.Log.EchoFault.empty() || app.Echo.Told) return {};
  app.Echo.Told = true;
  return std::string(UnreachableNotice);
}

}  // namespace scrawlx
