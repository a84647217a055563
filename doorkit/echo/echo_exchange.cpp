#include "doorkit/echo/echo_exchange.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "doorkit/echo/echo_lines_internal.h"
#include "doorkit/echo/jam_area.h"
#include "platform/byte_file.h"
#include "platform/calendar.h"
#include "platform/files.h"

namespace doorkit {
namespace {

// The first number and the first message's MSGID: a new or renumbered
// area has another. (Its creation date is no help: the tosser writes it
// back misread each time it writes the base header.)
std::string Identity(const JamArea& area) {
  std::string first = "-";
  if (area.Count() > 0) {
    JamRead read = area.Read(area.First());
    if (read.Is == JamRead::Kind::Message) first = read.Message.Field(JamMsgId);
  }
  return std::to_string(area.First()) + " " + first;
}

uint32_t NumberIn(std::string_view text) {
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || value > 0xFFFFFFFFull) return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value > 0xFFFFFFFFull ? 0 : static_cast<uint32_t>(value);
}

// The next serial: the time, or one past the last one given when that is
// later (two posts in a second, or a clock set back).
uint32_t NextSerial(const std::string& path) {
  std::string text;
  platform::ReadWholeFile(path, text, 64);
  uint32_t last = NumberIn(text.substr(0, text.find_first_of("\r\n")));
  auto now = static_cast<uint32_t>(platform::UnixSeconds());
  return std::max(now, last + 1);
}

}  // namespace

EchoRecord ParseEchoRecord(std::string_view text) {
  EchoRecord record;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("area ")) record.Area = line.substr(5);
    if (line.starts_with("last ")) record.Last = NumberIn(line.substr(5));
    if (line.starts_with("seen ")) record.Seen.emplace_back(line.substr(5));
  }
  if (record.Seen.size() > EchoSeenKept) record.Seen.erase(record.Seen.begin(), record.Seen.end() - EchoSeenKept);
  return record;
}

std::vector<std::string> EchoRecordLines(const EchoRecord& record) {
  std::vector<std::string> lines = {"area " + record.Area, "last " + std::to_string(record.Last)};
  for (const std::string& id : record.Seen) lines.push_back("seen " + id);
  return lines;
}

EchoTake TakeNewLines(const std::string& base, const EchoRecord& record, const FtnAddress& own, size_t most) {
  EchoTake take;
  take.Record = record;
  // An area not made yet (by the tosser, or by a first post) has nothing to take.
  if (!platform::NameTaken(base + ".jhr")) {
    take.Checked = true;
    return take;
  }
  JamArea area(base, JamArea::Use::Read);
  if (!area.Fault().empty()) {
    take.Fault = area.Fault();
    return take;
  }
  take.Checked = true;
  const uint32_t end = area.First() + area.Count();  // one past the newest
  uint32_t start = area.First();
  if (record.Area == Identity(area) && record.Last < end && record.Last >= area.First()) start = record.Last + 1;
  std::unordered_set<std::string> seen(record.Seen.begin(), record.Seen.end());
  size_t lines = 0, read = 0;
  std::vector<EchoLine> newest;  // newest first
  for (uint32_t n = end; n > start && lines < most && read < EchoReadMost; ++read) {
    JamRead got = area.Read(--n);
    if (got.Is == JamRead::Kind::Corrupt) {
      if (take.Fault.empty()) take.Fault = got.Fault;
      take.Checked = false;
      continue;
    }
    if (got.Is == JamRead::Kind::Deleted) continue;
    std::optional<EchoLine> line = LineFromMessage(got.Message);
    if (!line) continue;
    if (!line->MsgId.empty() && !seen.insert(line->MsgId).second) continue;
    ++lines;  // a line of its own board's too takes a place on the wall
    if (!IsOwnMessage(got.Message, own)) newest.push_back(std::move(*line));
  }
  take.Lines.assign(newest.rbegin(), newest.rend());
  take.Record.Area = Identity(area);
  take.Record.Last = end - 1;
  for (const EchoLine& line : take.Lines)
    if (!line.MsgId.empty()) take.Record.Seen.push_back(line.MsgId);
  auto& kept = take.Record.Seen;
  if (kept.size() > EchoSeenKept) kept.erase(kept.begin(), kept.end() - EchoSeenKept);
  return take;
}

std::string PostEchoLine(const std::string& base, EchoPost post, int lockWaitMs) {
  JamArea area(base, JamArea::Use::Append);
  if (std::string fault = area.Lock(lockWaitMs); !fault.empty()) return fault;
  const std::string serialPath = base + ".msgid";
  post.Serial = NextSerial(serialPath);
  if (post.DateWritten == 0) post.DateWritten = static_cast<uint32_t>(platform::LocalSeconds());
  // The counter first: a writer stopped before the message only skips a serial.
  const std::string line = std::to_string(post.Serial);
  if (int error = platform::ReplaceTextFile(serialPath, std::span<const std::string>(&line, 1)))
    return "cannot write " + serialPath + ": " + std::string(std::strerror(error));
  JamMessage message = EchoMessage(post);
  return area.Append(message);
}

}  // namespace doorkit
