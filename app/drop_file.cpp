#include "app/drop_file.h"

#include <string>
#include <vector>

#include "app/fexist.h"
#include "app/startup_screen.h"
#include "doorkit/call/open_close.h"
#include "platform/files.h"

namespace scrawlx {
namespace {

using Lines = std::vector<std::string>;

std::string LastCharacter(const std::string& line) { return line.empty() ? "" : line.substr(line.size() - 1); }

void FromDorinfo(CallSetup& setup, const Lines& lines) {
  setup.PortText = LastCharacter(lines[3]);
  setup.ConnectionText = lines[4];
  setup.UserName = lines[6] + " " + lines[7];
  setup.GraphicsText = lines[9];
  setup.MinutesText = lines[11];
}

void FromDoorSys(CallSetup& setup, const Lines& lines) {
  setup.PortText = lines[0].size() >= 4 ? lines[0].substr(3, 1) : "";
  setup.ConnectionText = lines[1] + " Baud";
  setup.UserName = lines[9];
  setup.MinutesText = lines[18];
  setup.GraphicsText = (lines[19] == "GR" || lines[19] == "RIP") ? "1" : "0";
}

// Emulation 0 plain, 1 ANSI, 2 AVATAR, 3 RIP and 4 MaxGfx (both ANSI).
std::string Door32Graphics(const std::string& line) {
  switch (doorkit::TextNumber(line)) {
    case 1: case 3: case 4: return "1";
    case 2: return "2";
    default: return "0";
  }
}

void FromDoor32(CallSetup& setup, const Lines& lines) {
  int commType = doorkit::TextNumber(lines[0]);
  setup.DropStream = doorkit::DropFileStream{true, commType, doorkit::TextNumber(lines[1])};
  setup.PortText = commType == 0 ? "0" : "1";
  setup.ConnectionText = lines[2] + " Baud";
  setup.UserName = lines[6].empty() ? lines[5] : lines[6];
  setup.MinutesText = lines[8];
  setup.GraphicsText = Door32Graphics(lines[9]);
}

struct Format {
  std::string_view Word;  // contained in the path's upper-cased name
  size_t LineCount;
  void (*Fill)(CallSetup&, const Lines&);
};

constexpr Format Formats[] = {
    {"DORINFO", 12, FromDorinfo},
    {"DOOR.SYS", 20, FromDoorSys},
    {"DOOR32.SYS", 11, FromDoor32},
};

}  // namespace

void ReadDropFile(App& app) {
  CallSetup& setup = app.Setup;
  if (setup.LocalMode) return;
  bool dropFileRead = false;
  for (const Format& format : Formats) {
    if (setup.DropFilePath.find(format.Word) == std::string::npos || FileExists(setup.DropFilePath) == 0)
      continue;
    Lines lines = platform::ReadTextLines(setup.DropFilePath, format.LineCount);
    if (lines.size() < format.LineCount) DropFileError(app);
    format.Fill(setup, lines);
    dropFileRead = true;
  }
  if (!dropFileRead) DropFileError(app);
}

}  // namespace scrawlx
