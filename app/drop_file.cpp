#include "app/drop_file.h"

#include <string>
#include <vector>

#include "app/fexist.h"
#include "app/startup_screen.h"
#include "app/text.h"
#include "doorkit/call/open_close.h"
#include "doorkit/prompts/text_utils.h"
#include "platform/file_check.h"
#include "platform/files.h"

namespace scrawlx {
namespace {

using Lines = std::vector<std::string>;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A whole decimal number in 0..INT_MAX with blanks around it, or -1.
int64_t WholeNumber(std::string_view text) {
  text = Trim(text);
  if (text.empty() || text.size() > 10) return -1;
  int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value <= INT32_MAX ? value : -1;
}

// "COM1", "COM1:" or "com10:" (blanks around it allowed): the port number;
// -1 when the line names no COM port.
int ComPort(std::string_view line) {
  std::string text = doorkit::UpperText(Trim(line));
  if (!text.starts_with("COM")) return -1;
  text.erase(0, 3);
  if (!text.empty() && text.back() == ':') text.pop_back();
  int64_t port = text.empty() || !IsDigit(text[0]) ? -1 : WholeNumber(text);
  return port > 32767 ? -1 : static_cast<int>(port);
}

void TakePort(CallSetup& setup, std::string_view kind, const std::string& line) {
  int port = ComPort(line);
  setup.PortText = port < 0 ? "0" : std::to_string(port);
  setup.PortError.clear();
  if (port < 0)
    setup.PortError = std::string(kind) + " Port \"" + CleanMessage(line) + "\" Is Not a COM Port!  Give --device=PATH";
}

// The node a drop file gives, unless --node gave one.
void TakeNode(CallSetup& setup, int64_t node) {
  if (setup.NodeSwitch < 0 && node >= 0) setup.Node = static_cast<int>(node);
}

void FromDorinfo(CallSetup& setup, const Lines& lines) {
  TakePort(setup, "DORINFO", lines[3]);
  setup.ConnectionText = lines[4];
  setup.UserName = lines[6] + " " + lines[7];
  setup.GraphicsText = lines[9];
  setup.MinutesText = lines[11];
  // The node is the x of DORINFOx.DEF.
  std::string upper = doorkit::UpperText(setup.DropFilePath);
  size_t at = upper.rfind("DORINFO");
  size_t digits = at + 7;
  while (digits < upper.size() && IsDigit(upper[digits])) ++digits;
  TakeNode(setup, digits > at + 7 ? WholeNumber(upper.substr(at + 7, digits - at - 7)) : -1);
}

void FromDoorSys(CallSetup& setup, const Lines& lines) {
  TakePort(setup, "DOOR.SYS", lines[0]);
  setup.ConnectionText = lines[1] + " Baud";
  setup.UserName = lines[9];
  setup.MinutesText = lines[18];
  setup.GraphicsText = (lines[19] == "GR" || lines[19] == "RIP") ? "1" : "0";
  TakeNode(setup, WholeNumber(lines[3]));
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
  doorkit::DropFileStream& drop = setup.DropStream;
  drop = doorkit::DropFileStream{};
  drop.Door32 = true;
  int64_t type = WholeNumber(lines[0]);
  drop.CommType = static_cast<int>(type);
  drop.CommTypeText = CleanMessage(Trim(lines[0]));
  // A handle is a descriptor number, or -1 for none; anything else is kept
  // as written for the message, never read as some other number.
  std::string_view handle = Trim(lines[1]);
  int64_t number = handle == "-1" ? -1 : WholeNumber(handle);
  drop.HandleValid = number >= 0 || handle == "-1";
  drop.Handle = drop.HandleValid ? static_cast<int>(number) : -1;
  drop.HandleText = CleanMessage(handle);
  setup.PortText = type == 0 ? "0" : "1";
  setup.PortError.clear();
  setup.ConnectionText = lines[2] + " Baud";
  setup.UserName = lines[6].empty() ? lines[5] : lines[6];
  setup.MinutesText = lines[8];
  setup.GraphicsText = Door32Graphics(lines[9]);
  TakeNode(setup, WholeNumber(lines[10]));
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

// A drop file's lines; a CR alone ends a line too, as some boards write.
Lines ReadLines(const std::string& path, size_t count) {
  Lines lines;
  for (const std::string& line : platform::ReadTextLines(path, count)) {
    size_t start = 0;
    for (;;) {
      size_t cr = line.find('\r', start);
      lines.push_back(line.substr(start, cr == std::string::npos ? cr : cr - start));
      if (cr == std::string::npos) break;
      start = cr + 1;
    }
    if (lines.size() >= count) break;
  }
  if (lines.size() > count) lines.resize(count);
  return lines;
}

// Control bytes other than tabs say a file holds no text.
bool LooksBinary(const Lines& lines) {
  for (const std::string& line : lines)
    for (char c : line)
      if ((static_cast<uint8_t>(c) < 32 && c != '\t') || c == 127) return true;
  return false;
}

// Reads the file in `format`, or ends with a screen that says what is wrong.
void ReadFormat(App& app, const Format& format) {
  const std::string& path = app.Setup.DropFilePath;
  Lines lines = ReadLines(path, format.LineCount);
  if (lines.size() >= format.LineCount) {
    format.Fill(app.Setup, lines);
    return;
  }
  std::string shown = CleanMessage(path);
  if (std::string problem = platform::FileReadProblem(path); !problem.empty())
    DropFileError(app, shown + " Cannot Be Read: " + problem + "!");
  if (lines.empty()) DropFileError(app, shown + " Is Empty!");
  if (LooksBinary(lines)) DropFileError(app, shown + " Is Not a Drop File!", true);
  DropFileError(app, shown + " Too Short: " + std::to_string(lines.size()) + " Lines, " +
                         std::string(format.Word == "DORINFO" ? "DORINFOx.DEF" : format.Word) + " Has " +
                         std::to_string(format.LineCount) + "!");
}

}  // namespace

void ReadDropFile(App& app) {
  CallSetup& setup = app.Setup;
  if (setup.LocalMode) return;
  std::string upper = doorkit::UpperText(setup.DropFilePath);
  bool named = false, dropFileRead = false;
  for (const Format& format : Formats) {
    if (upper.find(format.Word) == std::string::npos) continue;
    named = true;
    if (FileExists(setup.DropFilePath) == 0) continue;
    ReadFormat(app, format);
    dropFileRead = true;
  }
  if (!named) DropFileError(app, CleanMessage(setup.DropFilePath) + " Is Not a Drop File Name!", true);
  setup.DropFileRead = dropFileRead;
  if (!dropFileRead) {
    // Something of that name that is no file: say what it is.
    if (platform::ResolvePath(setup.DropFilePath))
      DropFileError(app, CleanMessage(setup.DropFilePath) + " Cannot Be Read: " +
                             platform::FileReadProblem(setup.DropFilePath) + "!");
    DropFileError(app, CleanMessage(setup.DropFilePath) + " Not Found!");
  }
}

}  // namespace scrawlx
