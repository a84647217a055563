#pragma once
// A door's exchange with one echo area: the lines of other boards taken in
// (only what is new since the last time, through the index), and a line
// posted here appended for the tosser to send on. What was taken is kept in
// a record of the door's (the last message number, the area's identity and
// the MSGIDs taken), so a renumbered or new area is noticed and no message
// shows twice.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/echo/echo_lines.h"
#include "doorkit/echo/ftn_address.h"

namespace doorkit {

// MSGIDs a record keeps, the latest: a message seen again among them is
// a duplicate.
inline constexpr size_t EchoSeenKept = 1024;
// Messages one take reads at the most, newest first.
inline constexpr size_t EchoReadMost = 4096;

struct EchoRecord {
  std::string Area;   // the area's identity: its first number and first MSGID
  uint32_t Last = 0;  // the last message number taken
  std::vector<std::string> Seen;  // MSGIDs taken, oldest first
};

// The record as its file holds it, a line each: "area ...", "last N",
// then "seen MSGID"; a text that is no record reads as an empty one.
EchoRecord ParseEchoRecord(std::string_view text);
std::vector<std::string> EchoRecordLines(const EchoRecord& record);

struct EchoTake {
  std::vector<EchoLine> Lines;  // new lines of other boards, in the area's order
  EchoRecord Record;            // what to keep when they are stored
  // Why the area, or a message of it, could not be read; empty when all was.
  std::string Fault;
  // The base header and all that was read checked out: only then may the
  // door append to the area.
  bool Checked = false;
};

// The newest messages of the area at `base` since `record` (when the area
// is another than the record's, the newest of all), at most `most` of
// them lines (this board's own count but are left out, as are duplicates
// and deleted or empty messages). A corrupt message is passed over.
EchoTake TakeNewLines(const std::string& base, const EchoRecord& record, const FtnAddress& own, size_t most);

// Appends `post` to the area at `base` (made when missing) under its lock,
// waited for up to `lockWaitMs`; its serial comes from BASE.msgid, a
// counter kept beside the area under the same lock. Empty when done, else
// why not.
std::string PostEchoLine(const std::string& base, EchoPost post, int lockWaitMs);

}  // namespace doorkit
