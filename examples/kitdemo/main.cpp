// The kit's example door: every offer of the kit behind one light-bar menu.
//   kitdemo /L                 a local try on the console
//   kitdemo --socket=N         a caller on an inherited socket (or --stdio,
//                              --connect=HOST:PORT, --device=PATH, --telnet)
#include <cstdio>
#include <string>
#include <vector>

#include "doorkit/zediraz2.h"
#include "platform/linux_platform.h"

namespace {

using doorkit::Door;
using doorkit::NumberId;
using doorkit::TextId;

const std::string End = "\r\n";

doorkit::DoorCall DemoCall(bool remote) {
  doorkit::DoorCall call;
  doorkit::SetDisplayDefaults(call);
  auto text = [&](TextId id, std::string value) { call.Text(id) = std::move(value); };
  text(TextId::ChatStartText, "\f" + End + "The sysop is here to chat." + End);
  text(TextId::ChatHintText, "Press ESC to stop." + End);
  text(TextId::ChatGreetingText, End + "Hello guest, the sysop speaking." + End);
  text(TextId::ChatEndText, End + "Back to the demo." + End);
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
  text(TextId::ShellLocalText, "Type exit to return to the demo." + End);
  text(TextId::ShellEndText, End);
  text(TextId::TimeWarningText, End + "Less than 2 minutes left." + End);
  text(TextId::StatusLeftText, " Guest");
  text(TextId::ConnectionText, remote ? "Remote" : "115200 BAUD,N,8,1");
  text(TextId::PortText, remote ? "1" : "0");
  text(TextId::GraphicsText, "1");
  text(TextId::MinutesText, "60");
  text(TextId::StatusLocalText, "Local");
  text(TextId::MinutesSuffixText, " min");
  call.Number(NumberId::HangUpTicks) = 55;
  call.Number(NumberId::InactivitySeconds) = 300;
  call.Number(NumberId::NoCarrierPauseTicks) = 18;
  call.Number(NumberId::ScreenRows) = 24;
  call.Number(NumberId::WatchCarrier) = 1;
  call.Number(NumberId::StatusColour) = 0x1F;
  call.Number(NumberId::ClockRunning) = 1;
  call.Number(NumberId::ShellCursorRow) = 5;
  call.Number(NumberId::SysopExitKeys) = 1;
  call.Number(NumberId::WarningSeconds) = 120;
  call.Number(NumberId::StatusLineOn) = 1;
  call.Number(NumberId::StatusPortColumn) = 40;
  call.Number(NumberId::AvatarCodes) = doorkit::AvatarCodesFor(call.Text(TextId::GraphicsText));
  return call;
}

void Clear(Door& door) {
  doorkit::DoorResetColour(door);
  doorkit::DoorClearScreen(door);
  doorkit::DoorGotoXY(door, 1, 1);
}

void Heading(Door& door, const std::string& title) {
  Clear(door);
  doorkit::DoorColour(door, 14, 0);
  doorkit::DoorSendLine(door, title);
  doorkit::DoorColour(door, 7, 0);
  doorkit::DoorSendLine(door, "");
}

// Grey text from column 1 of a line of its own.
void FreshLine(Door& door) {
  doorkit::DoorColour(door, 7, 0);
  if (door.Screen.CursorCol != 1) doorkit::DoorNewLines(door, 1);
}

// The answer of a prompt.
void ShowResult(Door& door, const std::string& answer) {
  FreshLine(door);
  doorkit::DoorSendLine(door, "Result: " + answer);
}

void WaitForKey(Door& door) {
  FreshLine(door);
  doorkit::DoorSend(door, "Press any key for the menu...");
  doorkit::DoorGetKey(door);
}

void Boxes(Door& door) {
  Heading(door, "Boxes: the four frame styles, without and with a shadow");
  for (int style = 1; style <= 4; ++style) {
    int left = 2 + (style - 1) * 19;
    doorkit::DoorBox(door, left, 4, left + 14, 8, style, 0);
    doorkit::DoorGotoXY(door, 6, left + 4);
    doorkit::DoorSend(door, "Style " + std::to_string(style));
    doorkit::DoorBox(door, left, 11, left + 14, 15, style, 1);
    doorkit::DoorGotoXY(door, 13, left + 4);
    doorkit::DoorSend(door, "Shadow " + std::to_string(style));
  }
  doorkit::DoorGotoXY(door, 18, 1);
}

void MaskedInput(Door& door) {
  Heading(door, "Masked input");
  doorkit::DoorSend(door, "Telephone number: ");
  std::string number;
  doorkit::DoorMaskedInput(door, "(999) 999-9999", number);
  ShowResult(door, number);
}

void ChooseFromBar(Door& door) {
  Heading(door, "Choose from a bar (cursor keys, blank, Enter)");
  const std::string options = "Yes;No;Maybe";
  doorkit::DoorSend(door, "Well? ");
  int chosen = 0;
  doorkit::DoorBarMenu(door, options, 1, chosen);
  std::vector<std::string> items;
  int count = 10;
  doorkit::SplitText(options, items, count, ";");
  ShowResult(door, chosen >= 1 && chosen <= count ? items[static_cast<size_t>(chosen - 1)] : "");
}

void ScreenFile(Door& door, const std::string& dir) {
  Heading(door, "Screen file");
  std::string key;
  doorkit::DoorShowScreenFile(door, dir + "KDSCREEN", "Q", key, 0);
  ShowResult(door, key);
}

void NamesAndPaths(Door& door) {
  Heading(door, "Names and paths");
  std::string name;
  doorkit::DoorInputLine(door, "Your name: ", name, 15, 1, 40);
  ShowResult(door, doorkit::ProperName(name));
  doorkit::DoorSendLine(door, "Program directory: " + doorkit::ProgramDirectory(door));
}

[[noreturn]] void StartFailed(platform::LinuxPlatform& os, const std::string& message) {
  std::fprintf(stderr, "kitdemo: %s\n", message.c_str());
  os.System().EndProgram(1);
}

}  // namespace

constexpr doorkit::DoorProgram Program{"kitdemo", "1.0", "", "", {}};

int main(int argc, char** argv) {
  std::vector<std::string> words = doorkit::CommandWords(argc, argv);
  doorkit::DoorCommandLine line = doorkit::ParseDoorCommandLine(words, Program);
  if (doorkit::DoorAnswerHelp(line.Help, line.Version, Program)) return 0;
  const bool local = line.LocalMode;
  const doorkit::DoorSwitches& switches = line.Switches;
  platform::LinuxPlatform os(platform::ConsoleWanted(local, switches.Console, switches.Stdio));
  if (!line.Error.empty()) StartFailed(os, line.Error);
  if (!local && !switches.AnyStream())
    StartFailed(os, "no caller: give /L, or --socket=N, --stdio, --connect=HOST:PORT or --device=PATH");

  Door door(os.Get());
  if (!local) {
    std::string error = doorkit::DoorSelectStream(door, switches, {}, 0);
    if (!error.empty()) StartFailed(os, error);
  }
  int16_t portMode = 1, flowControl = 0, irqLine = 0;
  doorkit::DoorOpen(door, DemoCall(!local), portMode, flowControl, irqLine);

  const std::string dir = doorkit::ProgramDirectory(door);
  const std::vector<std::string> items{"Boxes",     "Masked input", "Choose from a bar", "Screen file",
                                       "Type a file", "Page a file", "Names and paths",   "Quit"};
  for (;;) {
    Clear(door);
    int choice = 0;
    doorkit::DoorLightBarMenu(door, " Kit demo ", items, static_cast<int>(items.size()), choice, 7, 14,
                              1, 5, 4, 1);
    switch (choice) {
      case 1: Boxes(door); break;
      case 2: MaskedInput(door); break;
      case 3: ChooseFromBar(door); break;
      case 4: ScreenFile(door, dir); break;
      case 5: Clear(door), doorkit::DoorTypeFile(door, dir + "KDLINES.TXT", 0); break;
      case 6: Clear(door), doorkit::DoorPageFile(door, dir + "KDLINES.TXT", 0); break;
      case 7: NamesAndPaths(door); break;
      default: doorkit::DoorClose(door);
    }
    WaitForKey(door);
  }
}
