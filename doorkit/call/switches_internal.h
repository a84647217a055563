#pragma once
// The command line inside the kit, beside switches.h: the words and the
// answers to --help and --version that the door's start (DoorStartParse)
// gives. Not installed.
#include <string>
#include <vector>

#include "doorkit/call/switches.h"

namespace doorkit {

// The words after the program's name.
std::vector<std::string> CommandWords(int argc, const char* const* argv);

// The --help text: the synopsis, then every switch on a line of its own
// (help texts of up to 50 characters keep the lines within 80 columns).
std::string DoorUsage(const DoorProgram& program);
// The --version text: the program's name and version.
std::string DoorVersionText(const DoorProgram& program);
// Writes the --help (or else the --version) text to standard output when
// the command line asks for one; whether it did (the door then ends with
// status 0, whatever else the line holds).
bool DoorAnswerHelp(bool help, bool version, const DoorProgram& program);

}  // namespace doorkit
