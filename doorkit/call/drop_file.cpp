#include "doorkit/call/drop_file.h"

#include <cstdint>
#include <vector>

#include "doorkit/call/message_text.h"
#include "platform/cp437_utf8.h"
#include "platform/file_check.h"
#include "platform/files.h"

namespace doorkit {
namespace {

using Lines = std::vector<std::string>;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

// A whole decimal number in 0..INT32_MAX with blanks around it, or -1.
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

// The number a line starts with ("38400 BAUD,N,8,1"), or 0.
int LeadingNumber(std::string_view text) {
  text = Trim(text);
  size_t digits = 0;
  while (digits < text.size() && IsDigit(text[digits])) ++digits;
  int64_t value = WholeNumber(text.substr(0, digits));
  return value < 0 ? 0 : static_cast<int>(value);
}

// "COM1", "COM1:" or "com10:" (blanks around it allowed): the port number;
// -1 when the line names no COM port.
int ComPort(std::string_view line) {
  std::string text = Upper(Trim(line));
  if (!text.starts_with("COM")) return -1;
  text.erase(0, 3);
  if (!text.empty() && text.back() == ':') text.pop_back();
  int64_t port = text.empty() || !IsDigit(text[0]) ? -1 : WholeNumber(text);
  return port > 32767 ? -1 : static_cast<int>(port);
}

void TakePort(DoorCaller& caller, std::string_view kind, const std::string& line) {
  caller.ComPort = ComPort(line);
  caller.PortText = caller.ComPort < 0 ? "0" : std::to_string(caller.ComPort);
  caller.PortError.clear();
  if (caller.ComPort < 0)
    caller.PortError = std::string(kind) + " Port \"" + CleanMessage(line) + "\" Is Not a COM Port!  Give --device=PATH";
}

void TakeMinutes(DoorCaller& caller, const std::string& line) {
  caller.MinutesText = line;
  caller.Minutes = static_cast<int>(WholeNumber(line));
}

void TakeEmulation(DoorCaller& caller, std::string graphics) {
  int64_t level = WholeNumber(graphics);
  caller.Emulation = level == 2 ? 2 : (level == 1 || level == 3) ? 1 : 0;  // 3: ANSI with RIP
  caller.GraphicsText = std::move(graphics);
}

// A page length a screen can have, else 0.
int GivenRows(const Lines& lines, size_t index) {
  int64_t rows = index < lines.size() ? WholeNumber(lines[index]) : -1;
  return rows >= 10 && rows <= 200 ? static_cast<int>(rows) : 0;
}

void FromDorinfo(DoorCaller& caller, const Lines& lines, std::string_view path) {
  caller.Board = lines[0];
  TakePort(caller, "DORINFO", lines[3]);
  caller.ConnectionText = lines[4];
  caller.Speed = LeadingNumber(lines[4]);
  caller.Name = lines[6] + " " + lines[7];
  caller.Location = lines[8];
  TakeEmulation(caller, lines[9]);
  TakeMinutes(caller, lines[11]);
  // The node is the x of DORINFOx.DEF.
  std::string upper = Upper(path);
  size_t at = upper.rfind("DORINFO");
  size_t digits = at + 7;
  while (digits < upper.size() && IsDigit(upper[digits])) ++digits;
  int64_t node = digits > at + 7 ? WholeNumber(upper.substr(at + 7, digits - at - 7)) : -1;
  if (node >= 0) caller.Node = static_cast<int>(node);
}

// Lines past the 20 that every DOOR.SYS has, where the file holds them.
constexpr size_t DoorSysRows = 20, DoorSysAlias = 35;

void FromDoorSys(DoorCaller& caller, const Lines& lines, std::string_view) {
  TakePort(caller, "DOOR.SYS", lines[0]);
  caller.ConnectionText = lines[1] + " Baud";
  caller.Speed = LeadingNumber(lines[1]);
  int64_t node = WholeNumber(lines[3]);
  if (node >= 0) caller.Node = static_cast<int>(node);
  caller.Name = lines[9];
  caller.Location = lines[10];
  TakeMinutes(caller, lines[18]);
  // GR (ANSI) and RIP draw in colour; NG and 7E are plain text.
  TakeEmulation(caller, (lines[19] == "GR" || lines[19] == "RIP") ? "1" : "0");
  caller.CallerRows = GivenRows(lines, DoorSysRows);
  caller.ScreenRows = caller.CallerRows > 0 ? caller.CallerRows : 24;
  if (lines.size() > DoorSysAlias) caller.Alias = lines[DoorSysAlias];
}

// Emulation 0 plain, 1 ANSI, 2 AVATAR, 3 RIP and 4 MaxGfx (both ANSI).
std::string Door32Graphics(const std::string& line) {
  switch (WholeNumber(line)) {
    case 1: case 3: case 4: return "1";
    case 2: return "2";
    default: return "0";
  }
}

void FromDoor32(DoorCaller& caller, const Lines& lines, std::string_view) {
  DropFileStream& drop = caller.Stream;
  drop = DropFileStream{};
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
  caller.ComPort = type == 0 ? 0 : 1;
  caller.PortText = type == 0 ? "0" : "1";
  caller.PortError.clear();
  caller.ConnectionText = lines[2] + " Baud";
  caller.Speed = LeadingNumber(lines[2]);
  caller.Name = lines[5];
  caller.Alias = lines[6];
  TakeMinutes(caller, lines[8]);
  TakeEmulation(caller, Door32Graphics(lines[9]));
  int64_t node = WholeNumber(lines[10]);
  if (node >= 0) caller.Node = static_cast<int>(node);
}

struct Format {
  std::string_view Word;  // contained in the path's upper-cased name
  std::string_view Shown;
  DropFileFormat Kind;
  size_t LineCount;  // lines the format must have
  size_t ReadCount;  // lines read when the file has them
  void (*Fill)(DoorCaller&, const Lines&, std::string_view path);
};

constexpr Format Formats[] = {
    {"DORINFO", "DORINFOx.DEF", DropFileFormat::Dorinfo, 12, 12, FromDorinfo},
    {"DOOR.SYS", "DOOR.SYS", DropFileFormat::DoorSys, 20, DoorSysAlias + 1, FromDoorSys},
    {"DOOR32.SYS", "DOOR32.SYS", DropFileFormat::Door32, 11, 11, FromDoor32},
};

// A drop file's lines, in CP437 (a board of today writes UTF-8, one of DOS
// CP437: the rule of platform::TextLineAsCp437 tells them apart); a CR
// alone ends a line too, as some boards write.
Lines ReadLines(const std::string& path, size_t count) {
  Lines lines;
  for (const std::string& line : platform::ReadTextLines(path, count)) {
    size_t start = 0;
    for (;;) {
      size_t cr = line.find('\r', start);
      lines.push_back(platform::TextLineAsCp437(line.substr(start, cr == std::string::npos ? cr : cr - start)));
      if (cr == std::string::npos) break;
      start = cr + 1;
    }
    if (lines.size() >= count) break;
  }
  if (lines.size() > count) lines.resize(count);
  return lines;
}

// Control bytes other than tabs say a file holds no text.
bool LooksBinary(const Lines& lines, size_t count) {
  for (size_t i = 0; i < lines.size() && i < count; ++i)
    for (char c : lines[i])
      if ((static_cast<uint8_t>(c) < 32 && c != '\t') || c == 127) return true;
  return false;
}

// Reads the file in `format` into `read`; false with the error set when
// it cannot.
bool ReadFormat(DropFileRead& read, const std::string& path, const Format& format) {
  Lines lines = ReadLines(path, format.ReadCount);
  if (lines.size() >= format.LineCount) {
    format.Fill(read.Caller, lines, path);
    read.Caller.Format = format.Kind;
    return true;
  }
  std::string shown = CleanMessage(path);
  if (std::string problem = platform::FileReadProblem(path); !problem.empty())
    read.Error = shown + " Cannot Be Read: " + problem + "!";
  else if (lines.empty())
    read.Error = shown + " Is Empty!";
  else if (LooksBinary(lines, format.LineCount))
    read.Error = shown + " Is Not a Drop File!", read.ListNames = true;
  else
    read.Error = shown + " Too Short: " + std::to_string(lines.size()) + " Lines, " + std::string(format.Shown) +
                 " Has " + std::to_string(format.LineCount) + "!";
  return false;
}

}  // namespace

DropFileRead ReadDropFile(std::string_view given) {
  DropFileRead read;
  const std::string path(given);
  std::string upper = Upper(path);
  bool named = false, found = false;
  for (const Format& format : Formats) {
    if (upper.find(format.Word) == std::string::npos) continue;
    named = true;
    if (!platform::FileMatchExists(path)) continue;
    if (!ReadFormat(read, path, format)) return read;
    found = true;
  }
  if (!named) {
    read.Error = CleanMessage(path) + " Is Not a Drop File Name!";
    read.ListNames = true;
  } else if (!found) {
    // Something of that name that is no file: say what it is.
    if (platform::ResolvePath(path))
      read.Error = CleanMessage(path) + " Cannot Be Read: " + platform::FileReadProblem(path) + "!";
    else
      read.Error = CleanMessage(path) + " Not Found!";
  }
  return read;
}

}  // namespace doorkit
