#pragma once
// The board's drop file: DORINFOx.DEF, DOOR.SYS or DOOR32.SYS, chosen by
// the name of its path, read into one record of the caller.
#include <string>
#include <string_view>

#include "doorkit/call/caller_stream.h"

namespace doorkit {

// The kind of drop file a path names.
enum class DropFileFormat { None, Dorinfo, DoorSys, Door32 };

// The caller as the board's drop file gives them.
struct DoorCaller {
  DropFileFormat Format = DropFileFormat::None;  // the format read last; None: no drop file
  std::string Name;      // the caller's real name
  std::string Alias;     // the caller's handle; empty where the file has none
  std::string Location;  // where the caller calls from; empty where the file has none
  std::string Board;     // the board's name; empty where the file has none (DORINFO's line 1)
  int Node = -1;         // the board's node; -1 when the file does not say
  int Minutes = 60;      // minutes granted for the call; -1 when the line is no number
  std::string MinutesText = "60";  // that line as written, for DoorCall's MinutesText
  int Emulation = 1;     // 0 plain, 1 ANSI, 2 AVATAR
  std::string GraphicsText = "1";  // the emulation for DoorCall's GraphicsText
  int ScreenRows = 24;   // the caller's screen length
  int CallerRows = 0;    // that length where the file gives one (DOOR.SYS), else 0
  int Speed = 0;         // bits per second; 0 when the file does not say
  std::string ConnectionText;  // the connection as the status line shows it
  int ComPort = 0;       // the COM port: 0 none (a local call), -1 a line that names none
  std::string PortText = "0";  // the port for DoorCall's PortText
  std::string PortError;  // the port line names no COM port: the start-up message
  DropFileStream Stream;  // what a DOOR32.SYS says of the caller's stream
};

// What reading a drop file gave.
struct DropFileRead {
  DoorCaller Caller;
  std::string Error;       // the start-up message when the file cannot be used; empty when read
  bool ListNames = false;  // the error is about the kind of file: name the kinds the kit reads
};

// Reads every format whose name the path contains, in the order DORINFO,
// DOOR.SYS, DOOR32.SYS (the last one read stands). Fails when none could be
// read, the name is no drop file's, or a file has fewer lines than its
// format takes or holds no text. Texts are taken as written, control bytes
// kept (messages show them as "?"), and in CP437: a line that is valid
// UTF-8 with characters above 127, all of them in CP437, is read as those
// characters, any other line is CP437 already.
DropFileRead ReadDropFile(std::string_view path);

// The names of the drop files the kit reads, for messages.
inline constexpr std::string_view DropFileNames = "DOOR.SYS, DORINFOx.DEF and DOOR32.SYS";

}  // namespace doorkit
