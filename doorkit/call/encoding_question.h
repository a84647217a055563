#pragma once
// Whether the caller's terminal speaks UTF-8, asked as boards ask it: a
// cursor position request, a short UTF-8 text and a second request. A
// terminal that moved a column per character is UTF-8; one that moved a
// column per byte, or gave no answer in time, is CP437.
#include <cstddef>
#include <string_view>

#include "doorkit/door.h"

namespace doorkit {

// The question, and the wipe that takes its text off the caller's line.
inline constexpr std::string_view EncodingQuestion = "\r\x1B[6n\xE2\xA0\xA4\xE2\xA0\xA4\x1B[6n";
inline constexpr std::string_view EncodingWipe = "\r\x1B[K";
// How long the terminal has to answer: about a second.
inline constexpr int EncodingAnswerTicks = 18;
// What the caller sends meanwhile is kept for the door up to this many
// bytes, more than anyone types in a second; the rest is dropped.
inline constexpr size_t EncodingKeptBytes = 4096;

// Settles the call's encoding once its port is open: an ANSI caller is
// asked unless --encoding decided; a plain-text caller is CP437 unless
// --encoding says UTF-8, an AVATAR caller (CallerSpeaksUtf8) and a local
// call always. Keys typed meanwhile wait for the door as usual.
void SettleCallerEncoding(Door& door);

}  // namespace doorkit
