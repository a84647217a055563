#pragma once
// The display engine for prepared screens and text files, and the
// operations around it that choose its mode.
//
// Modes of DoorDisplay: 1 the text, then a wait for one of the keys;
// 2, 3 (0 or less) the text alone; 4 a file that a listed key stops, then
// the wait; 5 the same without the wait; 6 and 7 a file after the intro
// text, with the pause key (and in 6 the stop key); 8 and 9 the same line
// by line with page prompts.
#include <string>
#include <string_view>

#include "doorkit/door.h"

namespace doorkit {

// keys: in, the key list; out, the key (upper case) that stopped the
// display or ended its wait, else the list in upper case.
void DoorDisplay(Door& door, std::string_view text, int mode, std::string& keys);
// base + ".ANS" for a caller with ANSI or AVATAR when it exists, else
// base + ".ASC". waitFlag 0 or less waits at the end, above 0 does not.
void DoorShowScreenFile(Door& door, std::string_view base, std::string_view keys,
                        std::string& result, int waitFlag);
// flag 1: without the stop key.
void DoorTypeFile(Door& door, std::string_view name, int flag);
// flag 0: with the stop key.
void DoorPageFile(Door& door, std::string_view name, int flag);
// kind 0: waits for one of the keys (none when the list is empty).
void DoorShowText(Door& door, std::string_view text, std::string_view keys, std::string& result,
                  int kind);
// The file's lines to the caller alone, each with a line end.
void DoorSendFileRaw(Door& door, std::string_view name);
void DoorSetDisplayKeys(Door& door, int value);
// Fills the settings the display engine reads with the usual ones: a form
// feed before a file, P to pause for 15 seconds, S to stop, the "More Y/N? "
// page prompt, and the missing-file notice with its 72-tick pause.
void SetDisplayDefaults(DoorCall& call);

}  // namespace doorkit
