// The kit's example door: every offer of the kit behind one light-bar menu.
//   kitdemo /L                 a local try on the console
//   kitdemo --socket=N         a caller on an inherited socket (or --stdio,
//                              --connect=HOST:PORT, --device=PATH, --telnet)
//   kitdemo --dropfile=PATH    the caller of the board's drop file, and the
//                              stream a DOOR32.SYS names
#include <string>
#include <vector>

#include "doorkit/zediraz2.h"

namespace {

using doorkit::Door;
using doorkit::TextId;

const std::string End = "\r\n";

// The demo's own words over the kit's usual settings for the caller.
void DemoTexts(doorkit::DoorCall& call) {
  auto text = [&](TextId id, std::string value) { call.Text(id) = std::move(value); };
  text(TextId::ChatEndText, End + "Back to the demo." + End);
  text(TextId::ShellLocalText, "Type exit to return to the demo." + End);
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

// The caller as the drop file names them, and their minutes.
void Welcome(Door& door, const doorkit::DoorCaller& caller, int minutes) {
  doorkit::DoorGotoXY(door, 2, 3);
  doorkit::DoorColour(door, 11, 0);
  doorkit::DoorSend(door, "Welcome, " + caller.Name + ": " + std::to_string(minutes) + " minutes for this call.");
}

}  // namespace

constexpr doorkit::DoorProgram Program{"kitdemo", "1.0"};

int main(int argc, char** argv) {
  doorkit::DoorStart start(argc, argv, Program);
  start.Read();
  DemoTexts(start.Setup.Call);
  Door& door = start.Open();
  const int minutes = doorkit::TextNumber(start.Setup.Call.Text(TextId::MinutesText));

  const std::string dir = doorkit::ProgramDirectory(door);
  const std::vector<std::string> items{"Boxes",     "Masked input", "Choose from a bar", "Screen file",
                                       "Type a file", "Page a file", "Names and paths",   "Quit"};
  for (;;) {
    Clear(door);
    Welcome(door, start.Caller(), minutes);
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
