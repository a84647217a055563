#pragma once
// The keys of the kit's input fields, from either keyboard: a caller's
// cursor and editing keys arrive as escape sequences and are taken whole,
// so none of their bytes is ever typed into a field.
#include "doorkit/door.h"

namespace doorkit {

enum class EditKind { None, Char, Enter, Backspace, Escape, Left, Right, Home, End, Delete };

struct EditKey {
  EditKind Kind = EditKind::None;
  char Char = 0;  // for Char: a byte of 32 or more, never 127
};

// Waits for the next key (the watchdogs running). Left, Right, Home, End
// and Delete come from the local keyboard's keys or the caller's
// sequences (ESC [ D, ESC [ 1 ~, ESC O H...); any other complete sequence,
// other local extended keys and control bytes give None. An Escape with
// nothing after it within the lone-Escape wait, or followed by anything
// but "[" or "O", is the Escape key, and what followed stays for the next
// read. A sequence gets about a second and 32 bytes after its "ESC [",
// watched as every wait is; what comes after that is read as keys.
EditKey ReadEditKey(Door& door);

}  // namespace doorkit
