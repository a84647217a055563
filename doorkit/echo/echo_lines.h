#pragma once
// One-liners as echomail: a line posted on this board made into a message
// for the area (the tosser sends it on), and a message from another board
// made back into a line, its text decoded from its character set into
// code page 437 and cleaned of every control code.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doorkit/echo/ftn_address.h"
#include "doorkit/echo/jam_area.h"

namespace doorkit {

// A line posted here, all texts in CP437.
struct EchoPost {
  std::string Writer;  // the caller's name
  std::string Text;    // the line
  std::string Board;   // the board's name, for the origin line
  FtnAddress Address;  // this board's
  uint32_t Serial = 0;      // MSGID's serial: no other post of this board has it
  std::string Program;      // "NAME VERSION", for the PID and the tear line
  uint32_t DateWritten = 0;  // seconds since 1970, local time (the format's); 0: now
};

inline constexpr std::string_view EchoSubject = "wall";
inline constexpr size_t FtnNameBytes = 35;    // a name as a packet carries it
inline constexpr size_t FtnOriginBytes = 79;  // an origin line's length

// The message: from the writer to "All", EchoSubject, MSGID of the address
// and serial, PID, CHRS CP437, the text, a tear line and an origin line;
// local echomail not yet sent, as the tosser exports it.
JamMessage EchoMessage(const EchoPost& post);

// A line from another board, in CP437, cleaned.
struct EchoLine {
  std::string Writer;
  std::string Board;  // from the origin line, else the address
  std::string Text;   // the message's lines one blank apart (kludges, tear, origin, SEEN-BY left out)
  std::string MsgId;  // as written; empty when the message has none
};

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

// A wall line of at most `columns` characters: "TEXT - (WRITER@BOARD)".
// The board is shortened first (to no fewer than 8 characters), then the
// text cut; the writer's name never.
std::string EchoWallLine(const EchoLine& line, size_t columns);

}  // namespace doorkit
