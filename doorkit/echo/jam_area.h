#pragma once
// A message area in JAM form: BASE.jhr (a 1024-byte base header, then per
// message a 76-byte header and its subfields), BASE.jdt (the texts),
// BASE.jdx (8 bytes a message: the receiver's CRC and the header's offset)
// and BASE.jlr (last-read records), all little-endian. Read through the
// index, a message at a time, with every offset and length checked against
// its file; appended under the lock that the format's common library takes
// (byte 0 of BASE.jhr), in its order: text, header, index, base header last,
// so that a writer killed midway leaves an area every reader still reads.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ByteFile;
}

namespace doorkit {

// Attribute bits of a message header.
inline constexpr uint32_t JamLocal = 0x00000001;
inline constexpr uint32_t JamSent = 0x00000010;
inline constexpr uint32_t JamTypeEcho = 0x01000000;
inline constexpr uint32_t JamDeleted = 0x80000000;
inline constexpr uint32_t JamNoCrc = 0xFFFFFFFF;

// Subfield kinds.
enum JamField : uint16_t {
  JamOriginAddress = 0,
  JamDestinationAddress = 1,
  JamSender = 2,
  JamReceiver = 3,
  JamMsgId = 4,
  JamReplyId = 5,
  JamSubject = 6,
  JamPid = 7,
  JamKludge = 2000,
  JamSeenBy = 2001,
  JamPath = 2002,
  JamPadding = 65535,  // the door's own, of no meaning: makes a length the tosser reads right
};

// What a reader keeps of a message: each subfield's data and the text are
// cut to these (a hostile message's rest is never read).
inline constexpr size_t JamFieldKeepBytes = 512;
inline constexpr size_t JamTextKeepBytes = 8192;
// Subfields of one message a reader keeps, and looks at (the rest of a
// hostile message's subfields are left unread).
inline constexpr size_t JamFieldsKept = 64;
inline constexpr size_t JamFieldsLookedAt = 4096;

struct JamSubfield {
  uint16_t Id = 0;
  std::string Data;
};

struct JamMessage {
  uint32_t Number = 0;  // set by the area on reading and appending
  uint32_t Attribute = 0;
  uint32_t DateWritten = 0;    // seconds since 1970, local time, as the format keeps it
  uint32_t DateProcessed = 0;
  std::vector<JamSubfield> Fields;
  std::string Text;  // lines ended by CR
  // The first subfield of kind `id`; empty when there is none.
  std::string Field(uint16_t id) const;
};

struct JamBaseHeader {
  uint32_t Created = 0;
  uint32_t ModCounter = 0;
  uint32_t ActiveMsgs = 0;
  uint32_t PasswordCrc = JamNoCrc;
  uint32_t BaseNumber = 1;
};

// One message read: the message, or that the index marks it deleted, or
// why it is corrupt.
struct JamRead {
  enum class Kind { Message, Deleted, Corrupt } Is = Kind::Corrupt;
  JamMessage Message;
  std::string Fault;
};

// The steps of an append, for a test that stops a writer between them.
enum class JamStep { Text, Header, Index, BaseHeader };

class JamArea {
 public:
  enum class Use { Read, Append };  // Append: read and write, the area made when missing
  // Opens the area whose files are `base` + ".jhr" and so on and checks its
  // base header (see Fault). For Append call Lock before anything else.
  JamArea(std::string base, Use use);
  ~JamArea();
  JamArea(const JamArea&) = delete;
  JamArea& operator=(const JamArea&) = delete;

  // Why the area cannot be used ("cannot open ...jhr: ...", "...jhr: not
  // a JAM area (wrong signature)", ...); empty when it can.
  const std::string& Fault() const { return fault_; }
  const JamBaseHeader& Header() const { return header_; }
  // Messages the index holds (a part of an entry left by a killed writer
  // not counted), and the numbers they have: First() to First() + Count() - 1.
  uint32_t Count() const { return count_; }
  uint32_t First() const { return header_.BaseNumber; }

  // The message numbered `number`, through its index entry.
  JamRead Read(uint32_t number) const;

  // Takes the area's lock, waiting up to `timeoutMs`, and (for Append)
  // makes the area when it has no base header yet; then reads the base
  // header again. Empty when held; else why not.
  std::string Lock(int timeoutMs);
  // Appends `message` (its number, header fields and the receiver's index
  // CRC set here); the lock is held. Empty when done, else why not. `step`
  // is told after each step.
  std::string Append(JamMessage& message, const std::function<void(JamStep)>& step = {});

 private:
  std::string Load();
  std::string Create();

  std::string base_;
  Use use_;
  std::unique_ptr<platform::ByteFile> jhr_, jdt_, jdx_;
  JamBaseHeader header_;
  uint32_t count_ = 0;
  bool locked_ = false;
  std::string fault_;
};

}  // namespace doorkit
