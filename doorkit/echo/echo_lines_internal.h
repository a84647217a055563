#pragma once
// Echo lines inside the kit, beside echo_lines.h: a post made into a JAM
// message and a message made back into a line, as the exchange of
// echo_exchange.h does it. Not installed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doorkit/echo/echo_lines.h"
#include "doorkit/echo/ftn_address.h"
#include "doorkit/echo/jam_area.h"

namespace doorkit {

inline constexpr std::string_view EchoSubject = "wall";
inline constexpr size_t FtnNameBytes = 35;    // a name as a packet carries it
inline constexpr size_t FtnOriginBytes = 79;  // an origin line's length

// The message: from the writer to "All", EchoSubject, MSGID of the address
// and serial, PID, CHRS CP437, the text, a tear line and an origin line;
// local echomail not yet sent, as the tosser exports it.
JamMessage EchoMessage(const EchoPost& post);

// The message as a line; empty when it holds no text to show.
std::optional<EchoLine> LineFromMessage(const JamMessage& message);

// True when `message` was written on the board at `own` (its MSGID's or
// origin's address), or here and not yet sent (the local flag).
bool IsOwnMessage(const JamMessage& message, const FtnAddress& own);

// `text` in code page 437 from the character set a CHRS kludge names
// ("UTF-8 4", "LATIN-1 2", "CP437 2"; any other, or none, read as CP437).
// A character CP437 has no glyph for is dropped.
std::string DecodeToCp437(std::string_view text, std::string_view chrs);

// `text` without ANSI and AVATAR codes and without the other control
// bytes; runs of blanks made one, none at either end.
std::string CleanEchoText(std::string_view text);

}  // namespace doorkit
