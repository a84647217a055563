// The sysop breaking into a call from the console: a line-by-line chat in
// which both sides share one screen line, and a shell while the caller waits.
#include "doorkit/call/chat_shell.h"

#include <string>
#include <string_view>

#include "doorkit/call/call_clock.h"
#include "doorkit/call/call_parts_internal.h"
#include "doorkit/call/key_input.h"
#include "doorkit/call/key_input_internal.h"
#include "doorkit/call/line_io_internal.h"
#include "doorkit/call/repaint.h"
#include "doorkit/call/repaint_internal.h"
#include "doorkit/call/status_line.h"
#include "doorkit/call/watchdogs_internal.h"
#include "doorkit/call/watchdogs.h"
#include "doorkit/output/local_screen.h"
#include "doorkit/output/local_side.h"
#include "doorkit/output/output_parts_internal.h"
#include "doorkit/output/output_path.h"
#include "doorkit/output/output_path_internal.h"
#include "platform/console.h"
#include "platform/system.h"

namespace doorkit {
namespace {

constexpr size_t ChatWidth = 80;
constexpr std::string_view Enter = "\r";
constexpr std::string_view Escape = "\x1B";

enum class Speaker { None, Sysop, Caller };

struct Chat {
  std::string Line;  // what both sides typed on the current screen line
  Speaker Last = Speaker::None;
};

const std::string& Text(const Door& door, TextId id) { return door.Settings.Text(id); }

void TakeTurn(Door& door, Chat& chat, Speaker who) {
  if (chat.Last == who) return;
  DoorSend(door, Text(door, who == Speaker::Sysop ? TextId::SysopTurnText : TextId::CallerTurnText));
  chat.Last = who;
}

// This pass's key. The sysop goes first: a caller byte read in the same pass
// is lost. While Alt is held the local key stays queued for WatchdogPoll.
std::string NextKey(Door& door, Chat& chat) {
  std::string remote = ReadRemoteChar(door);
  std::string local;
  if (!AltHeld(door)) local = door.Os.Local.ReadKey();
  if (!local.empty()) {
    TakeTurn(door, chat, Speaker::Sysop);
    return local;
  }
  if (!remote.empty()) TakeTurn(door, chat, Speaker::Caller);
  return remote;
}

// The line is full: the unfinished word moves to the next line, or, with no
// blank to break at, the terminal's own wrap continues it.
void Wrap(Door& door, Chat& chat, const std::string& key) {
  size_t blank = chat.Line.rfind(' ');
  if (blank == std::string::npos) {
    chat.Line.clear();
    DoorSend(door, key);
    return;
  }
  int p = static_cast<int>(blank) + 1;
  DoorRubout(door, 79 - p);
  DoorNewLines(door, 1);
  chat.Line.erase(0, blank + 1);
  DoorSend(door, chat.Line);
}

// Shows one key on both screens; false once the sysop ends the chat.
bool ChatKey(Door& door, Chat& chat, const std::string& key) {
  if (key.size() > 1) return true;  // extended local keys have no place in a chat
  if (key == Enter) {
    chat.Line.clear();
    DoorNewLines(door, 1);
  } else if (IsBackspaceKey(key)) {
    if (!chat.Line.empty()) {
      chat.Line.pop_back();
      DoorRubout(door, 1);
    }
  } else if (key == Escape) {
    return chat.Last != Speaker::Sysop;  // only the sysop ends the chat
  } else {
    chat.Line += key;
    if (chat.Line.size() < ChatWidth) {
      DoorSend(door, key);  // the empty key sends nothing but ticks the status line
    } else {
      Wrap(door, chat, key);
    }
  }
  return true;
}

void PlaceLocalCursor(Door& door, int row, int column) {
  LocalScreen& s = OutputOf(door).Screen;
  LocalClamp(s, column, row);
  s.CursorRow = row;
  s.CursorCol = column;
  LocalCellOffset(s);
  LocalPlaceCursor(s);
}

}  // namespace

void SysopChat(Door& door) {
  ClockPause(door);
  door.Settings.Number(NumberId::ChatActive) = 1;
  Chat chat;
  DoorSendLine(door, Text(door, TextId::ChatStartText));
  LocalWrite(door, Text(door, TextId::ChatHintText));
  DoorSendLine(door, Text(door, TextId::ChatGreetingText));
  FlushInput(door);
  for (;;) {
    WatchdogPoll(door);
    std::string key = NextKey(door, chat);
    if (!ChatKey(door, chat, key)) break;
    // Nothing typed this pass: sleep until either side types or a tick passes.
    if (key.empty()) WaitForEvent(door);
  }
  DoorSendLine(door, Text(door, TextId::ChatEndText));
  door.Settings.Number(NumberId::SysopInterrupted) = 1;
  door.Settings.Number(NumberId::ChatActive) = 0;
  ClockResume(door);
  ResetInactivity(door);
  DoorRepaint(door);
}

void SysopShell(Door& door) {
  if (!door.Os.Local.Present()) return;  // a shell needs the console
  CallOf(door).Watch.InShell = 1;
  DoorSendLine(door, std::string(LineEnd) + Text(door, TextId::ShellCallerText));

  // Kept to put back should no shell start: the sysop's view of the caller.
  const platform::VideoMemory mirror = door.Os.Video;
  const LocalScreen mirrorScreen = OutputOf(door).Screen;

  // The window only: the rows below it keep the door's own status bar,
  // which the console shows again when the shell returns.
  LocalClearWindow(OutputOf(door).Screen);
  LocalWrite(door, std::string(LineEnd) + Text(door, TextId::ShellLocalText));
  PlaceLocalCursor(door, door.Settings.Number(NumberId::ShellCursorRow), 1);
  LocalPresent(door);

  DoorFlush(door);  // the caller is told before the shell takes the console
  door.Os.Local.Suspend();
  int status = door.Os.Sys.RunShell();
  if (status < 0) {
    door.Os.Video = mirror;
    OutputOf(door).Screen = mirrorScreen;
  } else {
    door.Settings.Number(NumberId::SysopInterrupted) = 1;
  }
  door.Os.Local.Resume(door.Os.Video);

  StatusUpdate(door, StatusMode::Redraw);
  StatusUpdate(door, StatusMode::Tick);
  PlaceLocalCursor(door, 1, 1);
  DoorSendLine(door, std::string(LineEnd) + Text(door, TextId::ShellEndText) + std::string(LineEnd));
  // A caller who waited for the sysop did nothing wrong: his idle time
  // starts again, as after a chat.
  ResetInactivity(door);
  CallOf(door).Watch.InShell = 0;
  // The caller's screen took the bars; a chat under way draws its own.
  if (door.Settings.Number(NumberId::ChatActive) == 0) DoorRepaint(door);
}

}  // namespace doorkit
