#include "doorkit/echo/jam_area.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "doorkit/echo/jam_area_internal.h"
#include "platform/byte_file.h"
#include "platform/calendar.h"

namespace doorkit {
namespace {

constexpr size_t BaseHeaderBytes = 1024;
constexpr size_t MessageHeaderBytes = 76;
constexpr size_t IndexBytes = 8;
constexpr size_t SubfieldHeaderBytes = 8;
constexpr std::string_view Signature{"JAM\0", 4};
constexpr uint32_t NoOffset = 0xFFFFFFFF;
// Subfields read in one piece when they take no more than this.
constexpr uint32_t FieldsReadAtOnce = 16384;

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> CrcTable = MakeCrcTable();

uint32_t Get32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
uint16_t Get16(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void Set32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string ErrnoText(int error) { return std::strerror(error); }

// Exactly `n` bytes at `offset`, or false.
bool ReadExactly(const platform::ByteFile& file, int64_t offset, std::string& out, size_t n) {
  out.resize(n);
  return file.ReadAt(offset, out) == static_cast<int64_t>(n);
}

// The header's fields by their offsets in the 76 bytes.
struct HeaderAt {
  static constexpr size_t Revision = 4, SubfieldLen = 8, MsgIdCrc = 16, ReplyCrc = 20, DateWritten = 36,
                          DateProcessed = 44, Number = 48, Attribute = 52, TextOffset = 60, TextLen = 64,
                          PasswordCrc = 68;
};

// Debian's tosser (crashmail 1.7) reads the format's 32-bit numbers as
// sums of signed bytes, so it misreads any with a byte of 0x80 or more:
// header and text offsets, lengths, counts. What the door writes and the
// tosser must read is made of bytes below 0x80: offsets are moved up to
// the next such value (the gap left unused; a file's hole) and lengths
// padded.
bool ByteSafe(uint64_t v) { return v <= 0xFFFFFFFF && (v & 0x80808080u) == 0; }

uint64_t NextByteSafe(uint64_t v) {
  for (int k = 0; k < 4 && v <= 0xFFFFFFFF; ++k)
    if ((v >> (8 * k)) & 0x80) {
      v = ((v >> (8 * (k + 1))) + 1) << (8 * (k + 1));
      k = -1;  // a carry may have made a higher byte unsafe
    }
  return v;
}

// Pads the text with blanks at the end of its first line, and the
// subfields with one of a kind no reader knows, to lengths the tosser
// reads right.
void PadForTosser(JamMessage& m) {
  if (!ByteSafe(m.Text.size())) {
    size_t cr = std::min(m.Text.find('\r'), m.Text.size());
    m.Text.insert(cr, NextByteSafe(m.Text.size()) - m.Text.size(), ' ');
  }
  size_t fields = 0;
  for (const JamSubfield& f : m.Fields) fields += SubfieldHeaderBytes + f.Data.size();
  if (!ByteSafe(fields)) {
    size_t padded = NextByteSafe(fields + SubfieldHeaderBytes);
    m.Fields.push_back({JamPadding, std::string(padded - fields - SubfieldHeaderBytes, ' ')});
  }
}

}  // namespace

uint32_t JamCrc(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    crc = (crc >> 8) ^ CrcTable[(crc ^ c) & 0xFF];
  }
  return crc;
}

std::string JamMessage::Field(uint16_t id) const {
  for (const JamSubfield& f : Fields)
    if (f.Id == id) return f.Data;
  return {};
}

JamArea::JamArea(std::string base, Use use) : base_(std::move(base)), use_(use) {
  using Mode = platform::ByteFile::Mode;
  Mode mode = use == Use::Read ? Mode::Read : Mode::Create;
  const char* names[] = {".jhr", ".jdt", ".jdx"};
  std::unique_ptr<platform::ByteFile>* files[] = {&jhr_, &jdt_, &jdx_};
  for (int i = 0; i < 3; ++i) {
    *files[i] = std::make_unique<platform::ByteFile>(base_ + names[i], mode);
    if (!(*files[i])->IsOpen()) {
      fault_ = "cannot open " + base_ + names[i] + ": " + ErrnoText((*files[i])->Error());
      return;
    }
  }
  if (use == Use::Append) {
    // The tosser's library opens all four files and makes a new area
    // (emptying the rest) when one is missing.
    platform::ByteFile jlr(base_ + ".jlr", Mode::Create);
    if (!jlr.IsOpen()) fault_ = "cannot open " + base_ + ".jlr: " + ErrnoText(jlr.Error());
    return;  // the base header is read under the lock
  }
  fault_ = Load();
}

JamArea::~JamArea() {
  if (locked_) jhr_->Unlock(0, 1);
}

std::string JamArea::Load() {
  std::string bytes;
  int64_t size = jhr_->Size();
  if (size < static_cast<int64_t>(BaseHeaderBytes) || !ReadExactly(*jhr_, 0, bytes, BaseHeaderBytes))
    return base_ + ".jhr: no base header (" + std::to_string(size < 0 ? 0 : size) + " bytes)";
  if (std::string_view(bytes).substr(0, 4) != Signature) return base_ + ".jhr: not a JAM area (wrong signature)";
  header_.Created = Get32(&bytes[4]);
  header_.ModCounter = Get32(&bytes[8]);
  header_.ActiveMsgs = Get32(&bytes[12]);
  header_.PasswordCrc = Get32(&bytes[16]);
  header_.BaseNumber = Get32(&bytes[20]);
  int64_t indexSize = jdx_->Size();
  if (indexSize < 0) return base_ + ".jdx: cannot be read";
  count_ = static_cast<uint32_t>(std::min<int64_t>(indexSize / IndexBytes, 0xFFFFFFFF));
  // A writer killed after the index and before the base header leaves
  // fewer active messages than entries, never more. A count with its top
  // bit set is the tosser's misreading (see ByteSafe), not a count.
  if (header_.ActiveMsgs > count_ && header_.ActiveMsgs < 0x80000000u)
    return base_ + ": the counts disagree (" + std::to_string(header_.ActiveMsgs) + " active messages, " +
           std::to_string(count_) + " in the index)";
  if (static_cast<uint64_t>(header_.BaseNumber) + count_ > 0xFFFFFFFFull)
    return base_ + ".jhr: message numbers run past the largest";
  return {};
}

JamRead JamArea::Read(uint32_t number) const {
  JamRead read;
  const std::string what = base_ + ": message " + std::to_string(number) + ": ";
  auto corrupt = [&](std::string why) {
    read.Fault = what + why;
    return read;
  };
  if (!fault_.empty()) return corrupt(fault_);
  if (number < First() || number - First() >= count_) return corrupt("not in the index");
  std::string entry;
  if (!ReadExactly(*jdx_, static_cast<int64_t>(number - First()) * IndexBytes, entry, IndexBytes))
    return corrupt("its index entry cannot be read");
  uint32_t offset = Get32(&entry[4]);
  if (offset == NoOffset) {
    read.Is = JamRead::Kind::Deleted;
    return read;
  }
  const int64_t jhrSize = jhr_->Size(), jdtSize = jdt_->Size();
  if (offset < BaseHeaderBytes || offset + MessageHeaderBytes > static_cast<uint64_t>(jhrSize))
    return corrupt("its header runs past " + base_ + ".jhr");
  std::string h;
  if (!ReadExactly(*jhr_, offset, h, MessageHeaderBytes)) return corrupt("its header cannot be read");
  if (std::string_view(h).substr(0, 4) != Signature) return corrupt("its header has a wrong signature");
  JamMessage& m = read.Message;
  // The number is the index entry's place; the header's own copy is not
  // checked, as the tosser writes it back misread (see ByteSafe).
  m.Number = number;
  m.Attribute = Get32(&h[HeaderAt::Attribute]);
  m.DateWritten = Get32(&h[HeaderAt::DateWritten]);
  m.DateProcessed = Get32(&h[HeaderAt::DateProcessed]);
  const uint32_t fieldsLen = Get32(&h[HeaderAt::SubfieldLen]);
  const int64_t fieldsAt = int64_t{offset} + MessageHeaderBytes;
  if (fieldsAt + fieldsLen > jhrSize) return corrupt("its subfields run past " + base_ + ".jhr");
  const uint32_t textAt = Get32(&h[HeaderAt::TextOffset]), textLen = Get32(&h[HeaderAt::TextLen]);
  if (uint64_t{textAt} + textLen > static_cast<uint64_t>(jdtSize))
    return corrupt("its text lies outside " + base_ + ".jdt");
  // Small subfields are read at once; large ones a field at a time, each
  // cut, so a huge one costs no memory.
  std::string block;
  bool whole = fieldsLen <= FieldsReadAtOnce;
  if (whole && !ReadExactly(*jhr_, fieldsAt, block, fieldsLen)) return corrupt("its subfields cannot be read");
  for (uint32_t at = 0, seen = 0; at < fieldsLen && seen < JamFieldsLookedAt; ++seen) {
    if (fieldsLen - at < SubfieldHeaderBytes) return corrupt("a subfield runs past its header's length");
    std::string head;
    if (whole)
      head = block.substr(at, SubfieldHeaderBytes);
    else if (!ReadExactly(*jhr_, fieldsAt + at, head, SubfieldHeaderBytes))
      return corrupt("its subfields cannot be read");
    const uint16_t id = Get16(&head[0]);
    const uint32_t len = Get32(&head[4]);
    at += SubfieldHeaderBytes;
    if (len > fieldsLen - at) return corrupt("a subfield runs past its header's length");
    if (m.Fields.size() < JamFieldsKept) {
      JamSubfield f{id, {}};
      size_t keep = std::min<size_t>(len, JamFieldKeepBytes);
      if (whole)
        f.Data = block.substr(at, keep);
      else if (!ReadExactly(*jhr_, fieldsAt + at, f.Data, keep))
        return corrupt("its subfields cannot be read");
      m.Fields.push_back(std::move(f));
    }
    at += len;
  }
  if (!ReadExactly(*jdt_, textAt, m.Text, std::min<size_t>(textLen, JamTextKeepBytes)))
    return corrupt("its text cannot be read");
  read.Is = (m.Attribute & JamDeleted) ? JamRead::Kind::Deleted : JamRead::Kind::Message;
  return read;
}

std::string JamArea::Create() {
  std::string bytes(Signature);
  Put32(bytes, static_cast<uint32_t>(platform::LocalSeconds()));
  Put32(bytes, 0);  // modification counter
  Put32(bytes, 0);  // active messages
  Put32(bytes, JamNoCrc);
  Put32(bytes, 1);  // the first message's number
  bytes.resize(BaseHeaderBytes, '\0');
  if (int error = jhr_->WriteAt(0, bytes)) return "cannot write " + base_ + ".jhr: " + ErrnoText(error);
  return {};
}

std::string JamArea::Lock(int timeoutMs) {
  if (!fault_.empty()) return fault_;
  if (int error = jhr_->Lock(0, 1, timeoutMs)) {
    if (error == ETIMEDOUT)
      return base_ + ": stayed locked for " + std::to_string(timeoutMs / 1000) + " s";
    return "cannot lock " + base_ + ".jhr: " + ErrnoText(error);
  }
  locked_ = true;
  if (use_ == Use::Append && jhr_->Size() == 0)
    if (std::string fault = Create(); !fault.empty()) return fault;
  return Load();
}

std::string JamArea::Append(JamMessage& m, const std::function<void(JamStep)>& step) {
  auto tell = [&](JamStep s) {
    if (step) step(s);
  };
  const int64_t jdtSize = jdt_->Size(), jhrSize = jhr_->Size();
  if (jdtSize < 0 || jhrSize < 0) return "cannot read the size of " + base_ + ".jhr or .jdt";
  PadForTosser(m);
  const auto textAt = static_cast<int64_t>(NextByteSafe(static_cast<uint64_t>(jdtSize)));
  const auto headerAt = static_cast<int64_t>(NextByteSafe(static_cast<uint64_t>(jhrSize)));
  constexpr int64_t Largest = 0x7F7F7F7F;  // the largest offset the tosser reads right
  if (textAt + static_cast<int64_t>(m.Text.size()) > Largest || headerAt + (1 << 16) > Largest)
    return base_ + ": too large for the format's offsets";
  // A part of an index entry that a killed writer left is written over.
  const int64_t indexAt = int64_t{count_} * IndexBytes;
  m.Number = First() + count_;

  if (int error = jdt_->WriteAt(textAt, m.Text)) return "cannot write " + base_ + ".jdt: " + ErrnoText(error);
  tell(JamStep::Text);

  std::string fields;
  for (const JamSubfield& f : m.Fields) {
    Put16(fields, f.Id);
    Put16(fields, 0);
    Put32(fields, static_cast<uint32_t>(f.Data.size()));
    fields += f.Data;
  }
  std::string h(Signature);
  h.resize(MessageHeaderBytes, '\0');
  h[HeaderAt::Revision] = 1;
  Set32(h, HeaderAt::SubfieldLen, static_cast<uint32_t>(fields.size()));
  std::string msgid = m.Field(JamMsgId), reply = m.Field(JamReplyId);
  Set32(h, HeaderAt::MsgIdCrc, msgid.empty() ? JamNoCrc : JamCrc(msgid));
  Set32(h, HeaderAt::ReplyCrc, reply.empty() ? JamNoCrc : JamCrc(reply));
  Set32(h, HeaderAt::DateWritten, m.DateWritten);
  Set32(h, HeaderAt::DateProcessed, m.DateProcessed);
  Set32(h, HeaderAt::Number, m.Number);
  Set32(h, HeaderAt::Attribute, m.Attribute);
  Set32(h, HeaderAt::TextOffset, static_cast<uint32_t>(textAt));
  Set32(h, HeaderAt::TextLen, static_cast<uint32_t>(m.Text.size()));
  Set32(h, HeaderAt::PasswordCrc, JamNoCrc);
  if (int error = jhr_->WriteAt(headerAt, h + fields)) return "cannot write " + base_ + ".jhr: " + ErrnoText(error);
  tell(JamStep::Header);

  std::string entry;
  std::string receiver = m.Field(JamReceiver);
  Put32(entry, receiver.empty() ? JamNoCrc : JamCrc(receiver));
  Put32(entry, static_cast<uint32_t>(headerAt));
  if (int error = jdx_->WriteAt(indexAt, entry)) return "cannot write " + base_ + ".jdx: " + ErrnoText(error);
  ++count_;
  tell(JamStep::Index);

  std::string base;
  if (!ReadExactly(*jhr_, 0, base, BaseHeaderBytes)) return "cannot read " + base_ + ".jhr";
  header_.ModCounter += 1;
  if (!(m.Attribute & JamDeleted)) header_.ActiveMsgs += 1;
  Set32(base, 8, header_.ModCounter);
  Set32(base, 12, header_.ActiveMsgs);
  if (int error = jhr_->WriteAt(0, base.substr(0, 24)))
    return "cannot write " + base_ + ".jhr: " + ErrnoText(error);
  tell(JamStep::BaseHeader);
  return {};
}

}  // namespace doorkit
