#pragma once
// Small text and path conversions for door programs, and the bell switch.
#include <string>
#include <string_view>

#include "doorkit/door.h"

namespace doorkit {

// Letter case of CP437 text: A-Z and the CP437 letters the code page has in
// both cases (Ç Ü É Ä Å Æ Ö Ñ and their small letters); other bytes stay.
// Returns c in upper case.
char UpperChar(char c);
// Returns c in lower case.
char LowerChar(char c);
// Returns text in upper case.
std::string UpperText(std::string_view text);
// Returns text in lower case.
std::string LowerText(std::string_view text);

// Capitals at the start and after each of ' - . and the blank; the rest
// lower case.
std::string ProperName(std::string_view text);
// The path ending with a separator: "\" appended unless it ends in "\"
// or "/" already.
std::string WithBackslash(std::string_view path);
// The running program's directory, ending with "/"; empty when unknown.
std::string ProgramDirectory(Door& door);
// A byte holding the length (callers keep to 255), then the text.
std::string LengthPrefixed(std::string_view text);
// The characters a length-prefixed text holds (fewer when it is short).
std::string LengthPrefixedText(std::string_view text);
// The code of the first character, 0 for the empty text.
int FirstCode(std::string_view text);
// 0 silences the kit's beeps; any other value gives them back.
void DoorSetBell(Door& door, int flag);

}  // namespace doorkit
