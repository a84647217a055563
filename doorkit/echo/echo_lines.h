#pragma once
// One-liners as echomail: a line posted on this board, a line taken from
// another board's message (its text in code page 437, cleaned of every
// control code), and the wall line shown for it.
#include <cstdint>
#include <string>

#include "doorkit/echo/ftn_address.h"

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

// A line from another board, in CP437, cleaned.
struct EchoLine {
  std::string Writer;
  std::string Board;  // from the origin line, else the address
  std::string Text;   // the message's lines one blank apart (kludges, tear, origin, SEEN-BY left out)
  std::string MsgId;  // as written; empty when the message has none
};

// A wall line of at most `columns` characters: "TEXT - (WRITER@BOARD)".
// The board is shortened first (to no fewer than 8 characters), then the
// text cut; the writer's name never.
std::string EchoWallLine(const EchoLine& line, size_t columns);

}  // namespace doorkit
