#pragma once
// Whether the caller's terminal speaks UTF-8, asked as boards ask it: a
// cursor position request, a short UTF-8 text and a second request. A
// terminal that moved a column per character is UTF-8; one that moved a
// column per byte, or gave no answer in time, is CP437. The caller's
// screen size is asked in the same exchange where nothing else tells it:
// a cursor position request from the far corner, the cursor saved before
// and put back after.
#include <cstddef>
#include <string_view>

#include "doorkit/door.h"

namespace doorkit {

// The question, and the wipe that takes its text off the caller's line.
inline constexpr std::string_view EncodingQuestion = "\r\x1B[6n\xE2\xA0\xA4\xE2\xA0\xA4\x1B[6n";
inline constexpr std::string_view EncodingWipe = "\r\x1B[K";
inline constexpr std::string_view CornerQuestion = "\x1B" "7\x1B[999;999H\x1B[6n";
inline constexpr std::string_view CornerRestore = "\x1B" "8";
// How long the terminal has to answer, all questions together: about a second.
inline constexpr int EncodingAnswerTicks = 18;
// What the caller sends meanwhile is kept for the door up to this many
// bytes, more than anyone types in a second; the rest is dropped.
inline constexpr size_t EncodingKeptBytes = 4096;

// Settles the call's encoding and the caller's screen size once its port
// is open. The encoding: an ANSI caller is asked unless --encoding decided;
// a plain-text caller is CP437 unless --encoding says UTF-8, an AVATAR
// caller (CallerSpeaksUtf8) and a local call always. The size: see
// caller_size.h; a telnet client asked for its size has the same second
// to report it. Keys typed meanwhile wait for the door as usual.
void SettleCallerTerminal(Door& door);

}  // namespace doorkit
