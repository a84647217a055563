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

// Resetting the colour first keeps what the last choice left from carrying over to the new page.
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
  if (doorkit::DoorCursorColumn(door) != 1) doorkit::DoorNewLines(door, 1);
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
  using doorkit::BoxStyle;
  for (BoxStyle style :
       {BoxStyle::Single, BoxStyle::DoubleHorizontal, BoxStyle::DoubleVertical, BoxStyle::Double}) {
    const int number = static_cast<int>(style);
    // Columns 2, 21, 40 and 59 for numbers 1 to 4: boxes 15 wide with 4 columns between them, the
    // last ending at 73. The sum relies on the styles being numbered from 1.
    const int left = 2 + (number - 1) * 19;
    doorkit::DoorBox(door, left, 4, left + 14, 8, style, doorkit::Shadow::None);
    doorkit::DoorGotoXY(door, 6, left + 4);
    doorkit::DoorSend(door, "Style " + std::to_string(number));
    doorkit::DoorBox(door, left, 11, left + 14, 15, style, doorkit::Shadow::Cast);
    doorkit::DoorGotoXY(door, 13, left + 4);
    doorkit::DoorSend(door, "Shadow " + std::to_string(number));
  }
  // Below the lower row of boxes, so that the key prompt is not written over them.
  doorkit::DoorGotoXY(door, 18, 1);
}

void MaskedInput(Door& door) {
  Heading(door, "Masked input");
  doorkit::DoorSendLine(door, "All ten digits, then Enter; Escape leaves the field.");
  doorkit::DoorSend(door, "Telephone number: ");
  // The mask has 10 places and 4 literals. Enter works only once all ten places are filled, so
  // Escape is allowed as the way out; its empty answer shows as an empty result.
  ShowResult(door, doorkit::DoorMaskedInput(door, "(999) 999-9999", doorkit::EscapeKey::Ends));
}

void ChooseFromBar(Door& door) {
  Heading(door, "Choose from a bar (cursor keys, blank, Enter)");
  const std::string options = "Yes;No;Maybe";
  doorkit::DoorSend(door, "Well? ");
  const int chosen = doorkit::DoorBarMenu(door, options);
  // Split with the same separator and limit as in DoorBarMenu, so the numbers agree: answer 2 is
  // items[1], "No".
  const std::vector<std::string> items = doorkit::SplitText(options, ";", 10);
  ShowResult(door, chosen >= 1 ? items[static_cast<size_t>(chosen - 1)] : "");
}

void ScreenFile(Door& door, const std::string& dir) {
  Heading(door, "Screen file");
  ShowResult(door, doorkit::DoorShowScreenFile(door, dir + "KDSCREEN", "Q", doorkit::ScreenEnd::Wait));
}

void NamesAndPaths(Door& door) {
  Heading(door, "Names and paths");
  const std::string name = doorkit::DoorInputLine(door, "Your name: ", 15, 1, 40);
  // ProperName lowers the whole text before it sets capitals: "mary-ann O'NEIL" comes out as
  // "Mary-Ann O'Neil".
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
  // Done between Read and Open, so that the demo's words are in the settings by the time the door
  // opens.
  DemoTexts(start.Setup.Settings);
  Door& door = start.Open();
  const int minutes = doorkit::TextNumber(start.Setup.Settings.Text(TextId::MinutesText));

  // The demo's files are looked for beside the program; when the directory comes back empty, their
  // names are relative to the current directory.
  const std::string dir = doorkit::ProgramDirectory(door);
  // The order is that of the cases below, and each item begins with a capital of its own because
  // the menu takes that letter as its hot key. A new item needs a free letter and a case, or it
  // would land in the default branch and close the door.
  const std::vector<std::string> items{"Boxes",     "Masked input", "Choose from a bar", "Screen file",
                                       "Type a file", "Page a file", "Names and paths",   "Quit"};
  using doorkit::StopKey;
  // The loop has no break of its own: leaving is up to DoorClose, which Quit reaches as item 8
  // through the default branch.
  for (;;) {
    Clear(door);
    Welcome(door, start.Caller(), minutes);
    const int choice = doorkit::DoorLightBarMenu(door, " Kit demo ", items, 7, 14, 1, 5,
                                                 doorkit::BoxStyle::Double, doorkit::Shadow::Cast);
    switch (choice) {
      case 1: Boxes(door); break;
      case 2: MaskedInput(door); break;
      case 3: ChooseFromBar(door); break;
      case 4: ScreenFile(door, dir); break;
      case 5: Clear(door), doorkit::DoorTypeFile(door, dir + "KDLINES.TXT", StopKey::Offered); break;
      case 6: Clear(door), doorkit::DoorPageFile(door, dir + "KDLINES.TXT", StopKey::Offered); break;
      case 7: NamesAndPaths(door); break;
      default: doorkit::DoorClose(door);
    }
    // Holds the page until a key is pressed, since the next round begins by clearing the screen.
    WaitForKey(door);
  }
}
