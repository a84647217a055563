/*
 * Fills the record that DoorOpen works from, texts by their id and numbers by their position. Much
 * of it is fixed wording and limits; the rest comes from CallSetup, such as the names, the port,
 * the minutes and the screen rows. RunStartup therefore calls FillDoorCall last, once the command
 * line, configuration and drop file have been read.
 */
#include "app/door_settings.h"

#include <string>

#include "doorkit/call/open_close.h"
#include "doorkit/prompts/text_utils.h"

namespace scrawlx {
namespace {

using doorkit::NumberId;
using doorkit::TextId;

const std::string End = "\r\n";

// Byte FE is the CP437 small square. Code 30 sets black without touching bold, so the squares show
// as dark grey where bold is still on from the text before.
std::string ChatGreeting(const CallSetup& setup) {
  return End + "\x1B[30m\xFE\xFE \x1B[0;31mhey \x1B[1m" + doorkit::LowerText(setup.UserName) +
         "\x1B[37m, \x1B[0;31mthis is \x1B[1m" + doorkit::LowerText(setup.SysopName) + "\x1B[1;37m!" + End;
}

void FillTexts(doorkit::DoorCall& call, const CallSetup& setup) {
  auto text = [&](TextId id, std::string value) { call.Text(id) = std::move(value); };
  // Both shell banners have 34 visible characters, so 46 blanks carry their red background across
  // all 80 columns. A change to either wording needs a new count.
  const std::string blanks46(46, ' ');
  text(TextId::ChatStartText, "\x0C" + End + End +
                                  "\x1B[0;1m\x1B[30m\xFE\xFE \x1B[0;31msysop \x1B[0;31mchat \x1B[0;31mmode "
                                  "\x1B[0;31mstarted \x1B[1;37m...");
  text(TextId::ChatHintText,
       "\x1B[30m\xFE\xFE \x1B[0;31mpress \x1B[1;37m[\x1B[31mESC\x1B[37m] \x1B[0;31mto \x1B[0;31mquit "
       "\x1B[1;37m..." + End);
  text(TextId::ChatGreetingText, ChatGreeting(setup));
  text(TextId::SysopTurnText, "");
  text(TextId::CallerTurnText, "");
  text(TextId::ChatEndText, End + End + "\x1B[30m\xFE\xFE \x1B[0;31mlater \x1B[1;37m...." + End);
  text(TextId::WakeUpText, "Wake Up!");
  // The message is 43 characters long, so a start at column 19 ends it at column 61, which centres
  // it on an 80-column row.
  text(TextId::InactivityText,
       "\x1B[2J\x1B[H\x1B[15;19H\x1B[0;5;31m** \x1B[0mInactivity Timeout - Returning to BBS \x1B[5;31m**");
  text(TextId::ErrorPrefixText, "ERROR: ");
  text(TextId::FileIntroText, "\x0C");
  text(TextId::FileIntroAltText, "\x0C");
  text(TextId::PauseKeyText, "P");
  text(TextId::StopKeyText, "S");
  text(TextId::HangingUpText, " Hanging Up...");
  text(TextId::NoCarrierText, "No Carrier, Communication Lost.");
  text(TextId::MissingFileText, End + End + "Data file not found." + End);
  text(TextId::ReturningText, "  Returning to BBS...");
  text(TextId::ExceededMarkText, "Exceeded  ");
  text(TextId::TimeLimitText, End + End + "**** Time Limit Exceeded. Call Back Tomorrow ****" + End + End);
  text(TextId::MorePromptText, "More Y/N? ");
  text(TextId::MoreYesText, "Y");
  text(TextId::MoreNoText, "N");
  text(TextId::MoreEraseText, std::string(12, '\x08'));
  text(TextId::StatusRow24Text, "");
  text(TextId::PausedText, " Paused   ");
  text(TextId::ShellCallerText, "\x1B[1;1H\x1B[1;37;41m SysOp is in DOS - Please Wait ..." + blanks46 +
                                    "\x1B[0;1;37m\x1B[1;1H");
  text(TextId::ShellLocalText, "\x1B[1;1H\x1B[1;37;41m Drop to DOS - Type EXIT to return" + blanks46 +
                                   "\x1B[0;1;37m\x1B[3;1H");
  // Resets the colours before the 80 blanks, so that row 1 is wiped in black and not in the
  // banner's red, then puts the cursor back at the top left.
  text(TextId::ShellEndText, "\x1B[1;1H\x1B[0;1;37m" + std::string(80, ' ') + "\x1B[1;1H");
  // The 2 minutes named here are the 120 of WarningSeconds in FillNumbers; change the two
  // together.
  text(TextId::TimeWarningText, End + "**** Warning: Less than 2 minutes remaining this call." + End);
  text(TextId::StatusLeftText, "");
  text(TextId::SpareText, "");
  // The next four are facts of the call, not wording: the drop file's values, or those of
  // SetLocalValues in a local run.
  text(TextId::ConnectionText, setup.ConnectionText);
  text(TextId::PortText, setup.PortText);
  text(TextId::GraphicsText, setup.GraphicsText);
  text(TextId::MinutesText, setup.MinutesText);
  text(TextId::StatusLocalText, "");
  text(TextId::MinutesSuffixText, "");
}

void FillNumbers(doorkit::DoorCall& call, const CallSetup& setup) {
  // Values are matched by position alone, so their order must be that of the kit's numbers. A
  // value too many does not compile, but one left out moves those after it and leaves a zero at
  // the end. Tick values run at about 18.2 a second: 55 is near 3 seconds, 18 near 1 and 72 near
  // 4.
  const int16_t Values[doorkit::DoorNumberCount] = {
      55,   // HangUpTicks
      15,   // PauseSeconds
      360,  // InactivitySeconds
      18,   // NoCarrierPauseTicks
      72,   // MissingFilePauseTicks
      24,   // ScreenRows
      1,    // WatchCarrier
      0,    // StatusColour
      1,    // ClockRunning
      0,    // SpareNumber
      5,    // ShellCursorRow
      1,    // SysopExitKeys
      120,  // WarningSeconds
      0,    // SysopTimeKeys
      0,    // SysopInterrupted
      0,    // ChatActive
      0,    // StatusLineOn: the door draws its own status bar
      0,    // StatusPortColumn
      doorkit::AvatarCodesFor(setup.GraphicsText),  // AvatarCodes: AVATAR callers only
      1,    // MultitaskerAware
      static_cast<int16_t>(setup.CallerRows),  // CallerRows: the drop file's, else found
      0,    // CallerColumns: found at the start of the call
  };
  for (int i = 0; i < doorkit::DoorNumberCount; ++i) call.Numbers[i] = Values[i];
}

}  // namespace

doorkit::DoorCall FillDoorCall(const CallSetup& setup) {
  doorkit::DoorCall call;
  FillTexts(call, setup);
  FillNumbers(call, setup);
  return call;
}

}  // namespace scrawlx
