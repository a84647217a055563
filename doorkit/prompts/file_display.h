#pragma once
// The display engine for prepared screens and text files, and the
// operations around it that choose its mode.
#include <string>
#include <string_view>

#include "doorkit/door.h"

namespace doorkit {

// What DoorDisplay shows, and how; the numbers are the display's mode numbers.
enum class DisplayMode : int {
  TextThenWait = 1,      // the text, then a wait for one of the keys (none: no wait)
  Text = 2,              // the text alone
  FileThenWait = 4,      // a file that a listed key stops, then a wait for one
  File = 5,              // a file that a listed key stops
  FileWithStop = 6,      // the intro text, then a file with the pause and stop keys
  FileWithoutStop = 7,   // the other intro text, then a file with the pause key
  PagedWithStop = 8,     // as FileWithStop, line by line with page prompts
  PagedWithoutStop = 9,  // as FileWithoutStop, line by line with page prompts
};
// Whether the caller may stop a file display with the stop key.
enum class StopKey { Offered, Withheld };
// Whether a screen file waits at its end for one of the keys.
enum class ScreenEnd { Wait, Return };
// Whether a shown text waits for one of the answer keys.
enum class TextEnd { WaitForKey, ShowOnly };

// Shows the text (or, in the file modes, the named file); returns the key
// (upper case) that stopped the display or ended its wait, else the key
// list in upper case.
std::string DoorDisplay(Door& door, std::string_view text, DisplayMode mode, std::string_view keys);

// Shows base + ".ANS" to a caller with ANSI or AVATAR when it exists, else
// base + ".ASC"; returns the key that stopped it or ended its wait, or the
// empty text when neither file exists.
std::string DoorShowScreenFile(Door& door, std::string_view base, std::string_view keys, ScreenEnd end);

// Sends a file unchanged after the intro text, with the pause key and the
// stop key when it is offered.
void DoorTypeFile(Door& door, std::string_view name, StopKey stop);
// Sends a text file line by line with a page prompt at each full screen,
// with the pause key and the stop key when it is offered.
void DoorPageFile(Door& door, std::string_view name, StopKey stop);

// Shows the text and, unless ShowOnly or the key list is empty, waits for
// one of the keys; returns that key in upper case (else the list in upper case).
std::string DoorShowText(Door& door, std::string_view text, std::string_view keys, TextEnd end);

// Sends the file's lines, each with a line end, to the caller alone.
void DoorSendFileRaw(Door& door, std::string_view name);
// 1 lets keys pause and stop a display while it sends; any other value
// leaves them waiting until it is done.
void DoorSetDisplayKeys(Door& door, int value);
// Fills the settings the display engine reads with the usual ones: a form
// feed before a file, P to pause for 15 seconds, S to stop, the "More Y/N? "
// page prompt, and the missing-file notice with its 72-tick pause.
void SetDisplayDefaults(DoorCall& call);

}  // namespace doorkit
