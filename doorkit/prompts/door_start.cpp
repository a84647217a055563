/*
 * Turns a command line into an open door call, in stages that build on one another. Parsing fills
 * a DoorStartup, reading adds the caller and the call settings, and the stream stage connects the
 * door before DoorOpen takes those settings. The reading and stream stages report failure as a
 * returned message, empty for success, and DoorStart hands a message that is not empty to
 * DoorStartFailed, which ends the program. A door can therefore change Setup between Read and
 * Open, but a change to Settings made before Read is overwritten.
 */
#include "doorkit/prompts/door_start.h"

#include <cstdlib>

#include "doorkit/call/caller_stream.h"
#include "doorkit/call/caller_stream_internal.h"
#include "doorkit/call/message_text.h"
#include "doorkit/call/open_close.h"
#include "doorkit/call/switches_internal.h"
#include "doorkit/output/local_text_internal.h"
#include "doorkit/prompts/file_display.h"
#include "platform/files.h"
#include "platform/linux_platform.h"

namespace doorkit {
namespace {

const std::string End = "\r\n";

// The kit's report: the message on row 2 of the console, or a line on
// standard error without one (onto the caller's stream only when that is
// a terminal: a person started the door by hand).
void ShowStartError(const DoorStartup& start, platform::Platform os, const std::string& message) {
  // Without a console the message becomes one line led by the program's name, or by "door" when
  // Program was never set.
  if (!os.Local.Present()) {
    std::vector<int> caller = CallerDescriptors(start.Line.Switches, start.Caller.Stream);
    std::string name = start.Program ? std::string(start.Program->Name) : "door";
    platform::StartupLine(name + ": " + message, caller);
    return;
  }
  LocalText out;
  LocalTextClear(os.Video, out);
  LocalTextGoto(os.Video, 2, 1);
  // White (15) is for the message alone; the colour goes back to light grey (7) before the screen
  // is drawn.
  LocalTextForeground(out, 15);
  LocalTextWriteLine(os.Video, out, message);
  LocalTextForeground(out, 7);
  os.Local.Draw(os.Video);
}

// A serial line is a real caller's, or a test that forgot /L: either way
// the person at the console or the board's log learns where the door waits.
void NoteSerialLine(Door& door, const std::string& path, int port, std::string_view programName) {
  std::string note = "The Caller Is on the Serial Line " + path;
  // COM ports count from 1 and ttyS devices from 0, so port 2 with /dev/ttyS1 adds " (COM2)". Port
  // 0, or a path that is not the port's own device, adds nothing.
  if (port > 0 && path == "/dev/ttyS" + std::to_string(port - 1)) note += " (COM" + std::to_string(port) + ")";
  note += ", Not Here: /L for a Local Run";
  platform::StartupLine(std::string(programName) + ": " + note, {});
  // The line above has already gone out, so a start without a console still leaves the note there.
  if (!door.Os.Local.Present()) return;
  LocalText out;
  LocalTextGoto(door.Os.Video, 1, 1);
  LocalTextForeground(out, 15);
  LocalTextWriteLine(door.Os.Video, out, note);
  LocalTextForeground(out, 7);
  door.Os.Local.Draw(door.Os.Video);
}

void FillTexts(DoorCall& call, const DoorCaller& caller, bool local, bool fromDropFile) {
  auto text = [&](TextId id, std::string value) { call.Text(id) = std::move(value); };
  text(TextId::ChatStartText, "\f" + End + "The sysop is here to chat." + End);
  text(TextId::ChatHintText, "Press ESC to stop." + End);
  text(TextId::ChatGreetingText, End + "Hello " + caller.Name + ", the sysop speaking." + End);
  text(TextId::ChatEndText, End + "Back to the door." + End);
  text(TextId::WakeUpText, "Still there?");
  text(TextId::InactivityText, End + "Nothing typed for a while: back to the board." + End);
  text(TextId::ErrorPrefixText, "ERROR: ");
  text(TextId::HangingUpText, " Hanging Up...");
  text(TextId::NoCarrierText, "No Carrier, Communication Lost.");
  text(TextId::ReturningText, "  Returning to BBS...");
  text(TextId::ExceededMarkText, "Exceeded  ");
  text(TextId::TimeLimitText, End + "Your time is up for today." + End);
  text(TextId::PausedText, " Paused   ");
  text(TextId::ShellCallerText, End + "The sysop is away for a moment..." + End);
  text(TextId::ShellLocalText, "Type exit to return to the door." + End);
  text(TextId::ShellEndText, End);
  text(TextId::TimeWarningText, End + "Less than 2 minutes left." + End);
  text(TextId::StatusLeftText, " " + caller.Name);
  text(TextId::ConnectionText, fromDropFile ? caller.ConnectionText : local ? "115200 BAUD,N,8,1" : "Remote");
  text(TextId::PortText, fromDropFile ? caller.PortText : local ? "0" : "1");
  text(TextId::GraphicsText, caller.GraphicsText);
  text(TextId::MinutesText, caller.MinutesText);
  text(TextId::StatusLocalText, "Local");
  text(TextId::MinutesSuffixText, " min");
}

}  // namespace

// Keeps a pointer to `program`, not a copy, so the program description must outlive the returned
// startup and any DoorStart built on it.
DoorStartup DoorStartParse(int argc, const char* const* argv, const DoorProgram& program) {
  DoorStartup start;
  start.Program = &program;
  start.Given = CommandWords(argc, argv);
  start.Line = ParseDoorCommandLine(start.Given, program);
  if (DoorAnswerHelp(start.Line.Help, start.Line.Version, program)) std::exit(0);
  return start;
}

DoorCall DoorCallFor(const DoorCaller& caller, bool local) {
  DoorCall call;
  SetDisplayDefaults(call);
  FillTexts(call, caller, local, caller.Format != DropFileFormat::None);
  call.Number(NumberId::HangUpTicks) = 55;
  call.Number(NumberId::InactivitySeconds) = 300;
  call.Number(NumberId::NoCarrierPauseTicks) = 18;
  call.Number(NumberId::ScreenRows) = static_cast<int16_t>(caller.ScreenRows);
  call.Number(NumberId::CallerRows) = static_cast<int16_t>(caller.CallerRows);
  call.Number(NumberId::WatchCarrier) = 1;
  call.Number(NumberId::StatusColour) = 0x1F;
  call.Number(NumberId::ClockRunning) = 1;
  call.Number(NumberId::ShellCursorRow) = 5;
  call.Number(NumberId::SysopExitKeys) = 1;
  // 120 seconds matches the "Less than 2 minutes left." text set in FillTexts; change the two
  // together.
  call.Number(NumberId::WarningSeconds) = 120;
  call.Number(NumberId::StatusLineOn) = 1;
  call.Number(NumberId::StatusPortColumn) = 40;
  call.Number(NumberId::AvatarCodes) = AvatarCodesFor(caller.GraphicsText);
  return call;
}

std::string DoorStartRead(DoorStartup& start) {
  const DoorCommandLine& line = start.Line;
  if (!line.Error.empty()) return line.Error;
  if (!line.LocalMode && !line.DropFile.empty()) {
    DropFileRead read = ReadDropFile(line.DropFile);
    // The caller is stored before the error is looked at, so after a failed read Caller holds what
    // the reader returned while DropFileRead stays false and Settings is not filled.
    start.Caller = read.Caller;
    if (!read.Error.empty())
      return read.Error + (read.ListNames ? "  The door reads " + std::string(DropFileNames) : "");
    start.DropFileRead = true;
  }
  // One of three things must say who is calling: a local run, a drop file that was read, or a
  // stream named by a switch. A stream switch alone is enough, and that caller becomes "Guest"
  // below.
  if (!line.LocalMode && !start.DropFileRead && !line.Switches.AnyStream()) {
    std::string name = start.Program ? std::string(start.Program->Name) : "door";
    return "No Caller!  Give /L, --dropfile=PATH or the caller's stream, see " + name + " --help";
  }
  if (!start.DropFileRead) start.Caller.Name = line.LocalMode ? "Sysop" : "Guest";
  // A negative Node means that the command line gave none, so node 0 can be given and replaces the
  // drop file's.
  if (line.Node >= 0) start.Caller.Node = line.Node;
  // This comes last because DoorCallFor copies the name into the status line and the chat
  // greeting; a name set after it would be missing from both.
  start.Settings = DoorCallFor(start.Caller, line.LocalMode);
  return {};
}

std::string DoorStartStream(Door& door, const DoorSwitches& switches, const DoorCaller& caller,
                            std::string_view programName) {
  // A port line that names no COM port matters only where the port is used.
  if (!caller.PortError.empty() && !switches.AnyStream()) return caller.PortError;
  // A negative ComPort becomes 0, which NoteSerialLine takes as no COM number to show.
  int port = caller.ComPort < 0 ? 0 : caller.ComPort;
  std::string error = DoorSelectStream(door, switches, caller.Stream, port);
  if (!error.empty()) return error;
  if (std::string line = SerialLinePath(switches, caller.Stream, port); !line.empty() && door.Os.Serial.HasStream())
    NoteSerialLine(door, line, port, programName);
  // A local call needs the sysop at a terminal; headless it would only wait
  // out the inactivity limit with nobody there.
  if (!door.Os.Serial.HasStream() && !door.Os.Local.Present()) {
    // Both messages refuse the same start; the first is for a session that has no controlling
    // terminal, where a different su call helps.
    if (door.Os.Local.NoControllingTerminal())
      return "Local Call Without a Controlling Terminal!  (su -c gives none; try su --pty -c)";
    return "Local Call Without a Console!  Name the caller's stream, see " + std::string(programName) + " --help";
  }
  return {};
}

// The hook gets the message as it came, while the kit's own display gets it through CleanMessage.
// EndProgram follows either way, so a hook that returns still ends the program with status 1.
void DoorStartFailed(const DoorStartup& start, platform::Platform os, std::string_view message) {
  if (start.OnError)
    start.OnError(message);
  else
    ShowStartError(start, os, CleanMessage(message));
  os.Sys.EndProgram(1);
  std::abort();  // EndProgram does not return; the compiler cannot see it through the call
}

// Setup is declared first in the class and so is complete when the body reads its switches. The
// door is built on the platform's Get(), so the platform must exist first; it is also declared
// first, and so is destroyed after the door.
DoorStart::DoorStart(int argc, const char* const* argv, const DoorProgram& program)
    : Setup(DoorStartParse(argc, argv, program)) {
  const DoorSwitches& s = Setup.Line.Switches;
  os_ = std::make_unique<platform::LinuxPlatform>(platform::ConsoleWanted(Setup.Line.LocalMode, s.Console, s.Stdio));
  door_ = std::make_unique<Door>(os_->Get());
}

// Defined here and not in the header, where LinuxPlatform is only declared: the unique_ptr needs
// the whole type to delete it.
DoorStart::~DoorStart() = default;

platform::Platform DoorStart::Os() { return os_->Get(); }

void DoorStart::Read() {
  if (read_) return;
  // Set before the work, so that Open after an explicit Read does not read again and overwrite the
  // Settings the door has changed.
  read_ = true;
  if (std::string error = DoorStartRead(Setup); !error.empty()) DoorStartFailed(Setup, Os(), error);
}

Door& DoorStart::Open() {
  Read();
  std::string name(Setup.Program->Name);
  if (std::string error = DoorStartStream(*door_, Setup.Line.Switches, Setup.Caller, name); !error.empty())
    DoorStartFailed(Setup, Os(), error);
  // DoorOpen returns the port numbers it ended up with, and they replace the requested ones in
  // Setup, so afterwards Setup describes the open call.
  const PortSettings opened = DoorOpen(*door_, Setup.Settings, {Setup.PortMode, Setup.FlowControl, Setup.IrqLine});
  Setup.PortMode = opened.PortMode;
  Setup.FlowControl = opened.FlowControl;
  Setup.IrqLine = opened.IrqLine;
  return *door_;
}

}  // namespace doorkit
