/*
 * Builds the call's log line from the App record and appends it to the file at Log.Path.
 * LogCallEnd hangs WriteCallLog on the door's closing, where the reason for the end becomes a word
 * through EndWord. An ending that does not go through that hook calls WriteCallLog itself. Both
 * ways share Log.Written, so the first to arrive writes the line and a later one does nothing.
 */
#include "app/call_log.h"

#include "app/text.h"
#include "doorkit/call/door_system.h"
#include "doorkit/call/open_close.h"
#include "doorkit/files/cp437_text.h"
#include "doorkit/files/door_log.h"

namespace scrawlx {
namespace {

// A quoted value: CP437 text as UTF-8, quotes and backslashes escaped,
// control bytes left out, so that a line of the log is one line of text.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    // Where char is signed, bytes from 128 up would be negative and fall under the control-byte
    // test below; the cast prevents that.
    auto c = static_cast<uint8_t>(ch);
    if (c < 32 || c == 127) continue;
    if (c == '"' || c == '\\') out += '\\';
    if (c < 128) {
      out += ch;
    } else {
      doorkit::AppendCp437AsUtf8(c, out);
    }
  }
  return out + "\"";
}

int Seconds(const App& app) {
  int32_t ticks = doorkit::DoorTicks(app.Door) - app.Log.StartTicks;
  // The tick count starts again at midnight, so a negative difference gets one day added.
  if (ticks < 0) ticks += doorkit::DoorTicksPerDay;  // past midnight
  // 182 ticks make 10 seconds, so 1092 ticks give 10920 / 182 = 60. Part seconds are dropped.
  return static_cast<int>(static_cast<int64_t>(ticks) * 10 / 182);
}

}  // namespace

std::string_view EndWord(doorkit::DoorEnd end) {
  using doorkit::DoorEnd;
  switch (end) {
    case DoorEnd::Quit: return "quit";
    case DoorEnd::Hangup: return "hangup";
    case DoorEnd::Carrier: return "carrier";
    case DoorEnd::Time: return "time";
    case DoorEnd::Inactivity: return "inactivity";
    case DoorEnd::Sysop: return "sysop";
    case DoorEnd::Signal: return "signal";
    case DoorEnd::Error: break;
  }
  return "error";
}

// The order is the rule: stream switches win over local mode, local mode over a DOOR32.SYS, and
// that over the port text.
std::string_view CallVia(const CallSetup& setup) {
  const doorkit::DoorSwitches& s = setup.Switches;
  if (s.Socket >= 0) return "socket";
  if (s.Stdio) return "stdio";
  if (s.Connect) return "connect";
  if (!s.Device.empty()) return "serial";
  if (setup.LocalMode) return "local";
  if (setup.DropStream.Door32) {
    if (setup.DropStream.CommType == 2) return "socket";
    if (setup.DropStream.CommType == 1) return "serial";
    return "local";
  }
  // Port "0" means local, while an empty port text falls through to serial.
  if (!setup.PortText.empty() && doorkit::TextNumber(setup.PortText) == 0) return "local";
  return "serial";
}

// The first six words are always present; size, message, store and echo appear only when they have
// something to say. An unknown node is written as 0.
std::string CallLogWords(const App& app, std::string_view end, std::string_view message) {
  const CallSetup& setup = app.Setup;
  std::string words = "node=" + std::to_string(setup.Node < 0 ? 0 : setup.Node);
  // Until the drop file is read the name is the sysop's, not the caller's.
  words += " caller=" + Quoted(setup.LocalMode || setup.DropFileRead ? setup.UserName : "");
  words += " via=" + std::string(CallVia(setup));
  words += " end=" + std::string(end);
  words += " posts=" + std::to_string(app.Log.Posts);
  words += " seconds=" + std::to_string(Seconds(app));
  if (!app.Log.Size.empty()) words += " size=" + app.Log.Size;
  if (!message.empty()) words += " message=" + Quoted(Trim(message));
  if (!app.Log.StoreFault.empty()) words += " store=" + Quoted(app.Log.StoreFault);
  if (!app.Log.EchoFault.empty()) words += " echo=" + Quoted(app.Log.EchoFault);
  return words;
}

void WriteCallLog(App& app, std::string_view end, std::string_view message) {
  if (app.Log.Path.empty() || app.Log.Written) return;
  // Set before the append, so that a failed write is not tried again by a later ending.
  app.Log.Written = true;
  std::string line = doorkit::LocalTimestamp() + " " + CallLogWords(app, end, message);
  std::string error = doorkit::AppendLogLine(app.Log.Path, line);
  if (!error.empty())
    doorkit::LogLine("scrawlx: cannot write the call log " + app.Log.Path + ": " + error,
                      CallerDescriptors(app.Setup));
}

void LogCallEnd(App& app, doorkit::Door& door) {
  // The hook reads `app` when the door closes, so posts and seconds are those of the whole call;
  // `app` must still exist then.
  door.OnClose = [&app](doorkit::DoorEnd end) { WriteCallLog(app, EndWord(end)); };
}

}  // namespace scrawlx
