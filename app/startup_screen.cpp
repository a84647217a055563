#include "app/startup_screen.h"

#include <algorithm>
#include <string>

#include "app/call_log.h"
#include "app/text.h"
#include "doorkit/call/door_system.h"
#include "doorkit/call/drop_file.h"
#include "doorkit/call/local_console.h"
#include "doorkit/files/door_log.h"

namespace scrawlx {
namespace {

constexpr int LightRed = 12, Red = 4, White = 15, Grey = 7, Yellow = 14;

// 14 segments between 13 colour marks, the first light red.
constexpr std::string_view RulePattern =
    " \xC4\xC4`\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4`\xC4\xC4`"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4`\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4`"
    "\xC4\xC4\xC4\xC4\xC4\xC4`\xC4\xC4\xC4\xC4`\xC4\xC4\xC4\xC4\xC4\xC4\xC4`\xC4\xC4`"
    "\xC4\xC4\xC4\xC4\xC4\xC4`\xC4\xC4\xC4\xC4`\xC4\xC4\xC4\xC4`\xC4\xC4\xC4\xC4`\xC4\xC4 ";
static_assert(RulePattern.size() == 93);

void Write(App& app, std::string_view text) { doorkit::LocalTextWrite(app.Door, app.Out, text); }

void WriteIn(App& app, int foreground, std::string_view text) {
  doorkit::LocalTextForeground(app.Out, foreground);
  Write(app, text);
}

// A message on rows 2 and 3 at most: a longer one keeps its end.
constexpr size_t MessageRoom = 159;

// Clears the screen, draws the rule and writes `message` to end in
// column 79 of row 2 (from column 1 when it is longer than that).
void ShowMessage(App& app, std::string_view text) {
  std::string message(text);
  if (message.size() > MessageRoom) message = "..." + message.substr(message.size() - (MessageRoom - 3));
  doorkit::LocalTextClear(app.Door, app.Out);
  LocalRuleLine(app);
  int column = std::max(1, 80 - static_cast<int>(message.size()));
  doorkit::LocalTextGoto(app.Door, 2, column);
  doorkit::LocalTextForeground(app.Out, White);
  doorkit::LocalTextWriteLine(app.Door, app.Out, message);
}

// Shows the screen on the console and ends; without a console the board's
// log, or the person at the terminal, learns why from standard error. The
// call log has the message too.
[[noreturn]] void EndStartup(App& app, std::string_view message, std::string_view more = {}) {
  if (!doorkit::DoorConsolePresent(app.Door)) {
    std::vector<int> caller = CallerDescriptors(app.Setup);
    doorkit::StartupLine("scrawlx: " + std::string(Trim(message)) + std::string(more), caller);
  }
  WriteCallLog(app, "error", message);
  doorkit::DoorConsoleDraw(app.Door);
  doorkit::DoorEndProgram(app.Door, 1);
}

}  // namespace

void LocalRuleLine(App& app) {
  doorkit::LocalTextGoto(app.Door, 3, 1);
  bool light = true;
  size_t start = 0;
  for (;;) {
    size_t mark = RulePattern.find('`', start);
    doorkit::LocalTextColour(app.Out, light ? LightRed : Red, 0);
    Write(app, RulePattern.substr(start, mark == std::string_view::npos ? mark : mark - start));
    if (mark == std::string_view::npos) break;
    light = !light;
    start = mark + 1;
  }
}

void StartupError(App& app, std::string_view text) {
  std::string message = CleanMessage(text);
  ShowMessage(app, message);
  doorkit::LocalTextGoto(app.Door, 6, 1);
  doorkit::LocalTextForeground(app.Out, Grey);
  EndStartup(app, message);
}

void ConfigurationError(App& app, std::string_view problem) {
  std::string message = "Configuration Error!  " + CleanMessage(problem) + ", See " + std::string(DocumentationName);
  ShowMessage(app, message);
  doorkit::LocalTextGoto(app.Door, 6, 1);
  EndStartup(app, message);
}

void DropFileError(App& app, std::string_view text, bool listNames) {
  std::string message = CleanMessage(text);
  ShowMessage(app, message);
  doorkit::LocalTextGoto(app.Door, 4, 1);
  WriteIn(app, Grey, " This door supports ");
  WriteIn(app, Yellow, "DOOR.SYS");
  WriteIn(app, Grey, ", ");
  WriteIn(app, Yellow, "DORINFOx.DEF");
  WriteIn(app, Grey, " and ");
  WriteIn(app, Yellow, "DOOR32.SYS");
  WriteIn(app, Grey, " -- Check your setup!\r\n");
  Write(app, "\r\n");
  EndStartup(app, message, listNames ? "  This door supports " + std::string(doorkit::DropFileNames) : "");
}

}  // namespace scrawlx
