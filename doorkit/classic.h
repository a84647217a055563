#pragma once
// The numbered forms: the kit's operations as its first interface gave them,
// with modes, flags, styles and settings as numbers and results through
// output arguments, for doors written to that interface. Each has a named
// form in the header of its part (the enums there name the numbers); a new
// door uses those. doorkit/zediraz2.h includes this header. The bodies live
// beside their named forms.
//
// Mind the flags: they do not all read the same way round. DoorTypeFile's
// flag 1 withholds the stop key, while DoorPageFile's flag 0 offers it:
// the same number means the opposite in the two.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/door.h"
#include "doorkit/door_call.h"
#include "doorkit/output/door_output.h"
#include "doorkit/prompts/line_editor.h"

namespace doorkit {

// Output (doorkit/output/output_path.h, boxes.h).

// Sets the caller's terminal kind: 0 plain text, 1 ANSI, 2 or more AVATAR.
void DoorSetEmulation(DoorOutput& door, int level);
// DoorBox with the style as a number (2 double horizontal, 3 double
// vertical, 4 double, any other single) and shadow 0 for none, any other
// for one.
void DoorBox(DoorOutput& door, int left, int top, int right, int bottom, int style, int shadow);

// The call (doorkit/call/open_close.h).

// DoorOpen with the port's mode, flow control and interrupt line in and
// out through the arguments.
void DoorOpen(Door& door, const DoorCall& call, int16_t& portMode, int16_t& flowControl,
              int16_t& irqLine);
// Replaces the number setting at `index` (1-20); any other index changes nothing.
void SetDoorNumber(Door& door, int index, int16_t value);
// Replaces the text setting at `index` (1-37); any other index changes nothing.
void SetDoorText(Door& door, int index, std::string_view text);
// The status line's update, which the kit runs itself after every send and
// on every wait: 0 the clock tick (the minutes shown, the time limit), 1 the
// whole status line drawn again, any other the clock and the timers due
// only. Its named form (StatusMode) is the kit's own and not installed.
void StatusUpdate(Door& door, int mode);

// Showing texts and files (doorkit/prompts/file_display.h).

// DoorDisplay with the mode as a number (the values of DisplayMode; 2, 3
// and 0 or less show the text alone) and the key list in keys, replaced by
// the key returned.
void DoorDisplay(Door& door, std::string_view text, int mode, std::string& keys);
// DoorShowScreenFile with the key in result (left as it was when no file
// exists); waitFlag 0 or less waits at the end, above 0 does not.
void DoorShowScreenFile(Door& door, std::string_view base, std::string_view keys,
                        std::string& result, int waitFlag);
// DoorTypeFile; flag 1: WITHOUT the stop key, any other value: with it.
void DoorTypeFile(Door& door, std::string_view name, int flag);
// DoorPageFile; flag 0: WITH the stop key, any other value: without it
// (the opposite sense to DoorTypeFile's flag).
void DoorPageFile(Door& door, std::string_view name, int flag);
// DoorShowText with the key in result; kind 0 waits for a key, any other
// shows the text only.
void DoorShowText(Door& door, std::string_view text, std::string_view keys, std::string& result,
                  int kind);

// Fields (doorkit/prompts/line_editor.h, masked_input.h).

// DoorInputLine with the line in result; a negative maximum is the length
// in capitals.
void DoorInputLine(Door& door, std::string_view prompt, std::string& result, int foreground,
                   int background, int maximum);
// DoorEditLines with the lines in `lines`; escapeIgnored 0: Escape ends the
// editor, any other: Escape is ignored.
void DoorEditLines(Door& door, std::vector<std::string>& lines, int maximumLines, int column,
                   int width, int escapeIgnored);
// DoorMaskedInput with the field in result.
void DoorMaskedInput(Door& door, std::string_view mask, std::string& result,
                     EscapeKey escape = EscapeKey::Ignored);

// Menus (doorkit/prompts/menus.h).

// DoorLightBarMenu for items[0 .. count-1], the chosen number in result and
// the frame as DoorBox's numbers.
void DoorLightBarMenu(Door& door, std::string_view title, const std::vector<std::string>& items,
                      int count, int& result, int normalForeground, int hotForeground,
                      int background, int top, int frameStyle, int shadow);
// DoorBarMenu with the chosen number in result.
void DoorBarMenu(Door& door, std::string_view options, int initial, int& result);
// SplitText into list, at most `count` items (its value on entry); count
// returns the number of items. Entries past it are left as they were.
void SplitText(std::string_view text, std::vector<std::string>& list, int& count,
               std::string_view separator);

}  // namespace doorkit
