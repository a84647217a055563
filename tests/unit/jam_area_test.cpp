/*
 * Appends messages to a JAM area in a scratch directory, then checks what a fresh JamArea reads
 * from it. Append opens, locks and closes the area on each call, so the tests work on the four
 * files between calls: they read them whole, overwrite some bytes and write them back. At32 and
 * Put32At do that at byte offsets counted from the format's records. The last tests fork: one
 * child holds the lock, and others are killed partway through an append.
 */
#include "doorkit/echo/jam_area.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "doorkit/echo/jam_area_internal.h"
#include "platform/byte_file.h"
#include "scratch_dir.h"

namespace {

using doorkit::JamArea;
using doorkit::JamMessage;
using doorkit::JamRead;
using testing_files::ScratchDir;

// Copies four bytes in the machine's own order and checks no bounds, so at + 4 must not pass the
// end of the string.
uint32_t At32(const std::string& bytes, size_t at) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// Overwrites in place and never lengthens the string; the file on disk changes only once the
// caller writes the string back.
void Put32At(std::string& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

// The text gets a closing carriage return, so Message("bob", "second") is expected back as
// "second\r". The sender is part of the message id, which keeps ids apart as long as the senders
// differ.
JamMessage Message(const std::string& from, const std::string& text) {
  JamMessage m;
  m.Attribute = doorkit::JamLocal | doorkit::JamTypeEcho;
  m.DateWritten = 1700000000;
  m.Fields = {{doorkit::JamSender, from}, {doorkit::JamReceiver, "All"}, {doorkit::JamMsgId, "1:2/3 " + from}};
  m.Text = text + "\r";
  return m;
}

// Gives the empty string on success, else the fault of the lock or of the append. The area is
// closed on return, so a test that alters the files afterwards does not do so under an open
// writer.
std::string Append(const std::string& base, JamMessage m, const std::function<void(doorkit::JamStep)>& step = {}) {
  JamArea area(base, JamArea::Use::Append);
  if (std::string fault = area.Lock(1000); !fault.empty()) return fault;
  return area.Append(m, step);
}

class JamAreaTest : public ::testing::Test {
 public:
  // Must stay declared before base, which is built from it when the fixture is constructed.
  ScratchDir dir;
  std::string base = dir / "wall";
  // An area of two messages.
  void TwoMessages() {
    ASSERT_EQ(Append(base, Message("ann", "first")), "");
    ASSERT_EQ(Append(base, Message("bob", "second")), "");
  }
  // An index record is 8 bytes, the receiver's CRC and then the header's offset in the .jhr file.
  // Here i counts from 0: IndexOffset(1) reads bytes 12 to 15, the offset of message 2.
  uint32_t IndexOffset(int i) { return At32(dir.Read("wall.jdx"), i * 8 + 4); }
};

TEST_F(JamAreaTest, AppendedMessagesReadBackThroughTheIndex) {
  TwoMessages();
  for (const char* name : {"wall.jhr", "wall.jdt", "wall.jdx", "wall.jlr"})
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  JamArea area(base, JamArea::Use::Read);
  ASSERT_EQ(area.Fault(), "");
  EXPECT_EQ(area.Count(), 2u);
  EXPECT_EQ(area.First(), 1u);
  EXPECT_EQ(area.Header().ActiveMsgs, 2u);
  JamRead second = area.Read(2);
  ASSERT_EQ(second.Is, JamRead::Kind::Message) << second.Fault;
  EXPECT_EQ(second.Message.Number, 2u);
  EXPECT_EQ(second.Message.Field(doorkit::JamSender), "bob");
  EXPECT_EQ(second.Message.Text, "second\r");
  EXPECT_EQ(second.Message.Attribute, doorkit::JamLocal | doorkit::JamTypeEcho);
  EXPECT_EQ(second.Message.DateWritten, 1700000000u);
  // A number past the last message is reported as Corrupt, not as Deleted.
  EXPECT_EQ(area.Read(3).Is, JamRead::Kind::Corrupt);
  // The receiver's CRC, as the format's common library makes it.
  EXPECT_EQ(At32(dir.Read("wall.jdx"), 0), 0xc4e78e22u);
  // The field was written as "All", so the equal value shows that the index does not tell these
  // two spellings apart.
  EXPECT_EQ(doorkit::JamCrc("ALL"), 0xc4e78e22u);
}

// Every offset and length written is made of bytes below 0x80, so the
// tosser, which misreads any other, reads them right.
TEST_F(JamAreaTest, OffsetsAndLengthsHaveNoByteOf0x80OrMore) {
  // The texts grow from 0 to 413 characters and the names from 1 to 30, so that plain sizes and
  // offsets would often need a byte of 0x80 or more.
  for (int i = 0; i < 60; ++i) ASSERT_EQ(Append(base, Message(std::string(1 + i % 30, 'n'), std::string(i * 7, 't'))), "");
  std::string jdx = dir.Read("wall.jdx"), jhr = dir.Read("wall.jhr");
  JamArea area(base, JamArea::Use::Read);
  for (uint32_t i = 0; i < 60; ++i) {
    uint32_t at = At32(jdx, i * 8 + 4);
    // Field 0 stands for the offset kept in the index, not for the first bytes of the header; the
    // other three are offsets within the message header.
    for (size_t field : {0, 8, 60, 64}) {  // offset, subfield length, text offset and length
      uint32_t v = field == 0 ? at : At32(jhr, at + field);
      // The mask tests the top bit of all four bytes at once: 0x00000180 would leave 0x80 and
      // fail, 0x00000201 leaves 0.
      EXPECT_EQ(v & 0x80808080u, 0u) << "message " << i + 1 << " field " << field << " " << std::hex << v;
    }
    JamRead read = area.Read(i + 1);
    ASSERT_EQ(read.Is, JamRead::Kind::Message) << read.Fault;
    // Only the first i * 7 characters are compared, as more may follow them. Message 20 has 133
    // letters and a carriage return, 134 or 0x86 bytes, a length that may not be written as it is.
    EXPECT_EQ(read.Message.Text.substr(0, i * 7), std::string(i * 7, 't'));
  }
}

// Deletion is marked in two ways, by the index offset (message 1) or by the attribute in the
// header (message 3). Both must read as Deleted, and message 2 between them must stay readable.
TEST_F(JamAreaTest, DeletedMessagesReadAsDeleted) {
  TwoMessages();
  JamMessage gone = Message("cy", "gone");
  gone.Attribute |= doorkit::JamDeleted;
  ASSERT_EQ(Append(base, gone), "");
  std::string jdx = dir.Read("wall.jdx");
  Put32At(jdx, 4, 0xFFFFFFFF);  // the format's mark of a deleted message
  dir.Write("wall.jdx", jdx);
  JamArea area(base, JamArea::Use::Read);
  EXPECT_EQ(area.Read(1).Is, JamRead::Kind::Deleted);
  EXPECT_EQ(area.Read(2).Is, JamRead::Kind::Message);
  EXPECT_EQ(area.Read(3).Is, JamRead::Kind::Deleted);
}

TEST_F(JamAreaTest, HostileSizesAreCutWhereTheyAreRead) {
  JamMessage m = Message("ann", std::string(1 << 20, 'x'));
  // The huge field goes in front of the others: the sender behind it is found only if the reader
  // steps over the whole stored length and not just the part it keeps.
  m.Fields.insert(m.Fields.begin(), {doorkit::JamSubject, std::string(100000, 's')});
  ASSERT_EQ(Append(base, m), "");
  JamArea area(base, JamArea::Use::Read);
  JamRead read = area.Read(1);
  ASSERT_EQ(read.Is, JamRead::Kind::Message) << read.Fault;
  EXPECT_EQ(read.Message.Text.size(), doorkit::JamTextKeepBytes);
  EXPECT_EQ(read.Message.Field(doorkit::JamSubject).size(), doorkit::JamFieldKeepBytes);
  EXPECT_EQ(read.Message.Field(doorkit::JamSender), "ann");  // the fields after the huge one are still read
  // A flood of subfields: the first kept, the rest left unread.
  JamMessage many = Message("bob", "text");
  many.Fields.assign(200000, {doorkit::JamKludge, "x"});
  ASSERT_EQ(Append(base, many), "");
  JamArea again(base, JamArea::Use::Read);
  JamRead flood = again.Read(2);
  ASSERT_EQ(flood.Is, JamRead::Kind::Message) << flood.Fault;
  EXPECT_EQ(flood.Message.Fields.size(), doorkit::JamFieldsKept);
}

// Each way an area can be broken, with the message that says so.
TEST_F(JamAreaTest, CorruptAreasAndMessagesSayWhy) {
  struct Case {
    const char* name;
    std::function<void(JamAreaTest&)> breakIt;
    const char* fault;
    bool wholeArea;  // the area cannot be opened, else message 2 is corrupt
  };
  // Overwrites four bytes of the header file and keeps its size. The cases pass 12 for the active
  // count in the base header, or a message header's offset plus 8, 60 or 64 for the fields above;
  // the first subfield starts at 76, with its length 4 bytes further on.
  auto patchJhr = [](JamAreaTest& t, size_t at, uint32_t v) {
    std::string jhr = t.dir.Read("wall.jhr");
    Put32At(jhr, at, v);
    t.dir.Write("wall.jhr", jhr);
  };
  const Case cases[] = {
      {"signature", [](JamAreaTest& t) { std::string j = t.dir.Read("wall.jhr"); j[1] = 'X'; t.dir.Write("wall.jhr", j); },
       "not a JAM area (wrong signature)", true},
      {"short base header", [](JamAreaTest& t) { t.dir.Write("wall.jhr", t.dir.Read("wall.jhr").substr(0, 600)); },
       "no base header (600 bytes)", true},
      {"counts", [&](JamAreaTest& t) { patchJhr(t, 12, 9); }, "the counts disagree (9 active messages, 2 in the index)", true},
      {"missing index", [](JamAreaTest& t) { std::filesystem::remove(t.dir / "wall.jdx"); }, "cannot open", true},
      {"header offset", [](JamAreaTest& t) {
         std::string jdx = t.dir.Read("wall.jdx");
         // Byte 12 is the offset of message 2, and 1 << 20 lies far beyond the end of this small
         // header file.
         Put32At(jdx, 12, 1 << 20);
         t.dir.Write("wall.jdx", jdx);
       }, "its header runs past", false},
      {"header signature", [&](JamAreaTest& t) { patchJhr(t, t.IndexOffset(1), 0); }, "its header has a wrong signature", false},
      {"subfield length", [&](JamAreaTest& t) { patchJhr(t, t.IndexOffset(1) + 8, 1 << 20); }, "its subfields run past", false},
      {"subfield inside", [&](JamAreaTest& t) { patchJhr(t, t.IndexOffset(1) + 76 + 4, 5000); },
       "a subfield runs past its header's length", false},
      {"text offset", [&](JamAreaTest& t) { patchJhr(t, t.IndexOffset(1) + 60, 1 << 20); }, "its text lies outside", false},
      {"text length", [&](JamAreaTest& t) { patchJhr(t, t.IndexOffset(1) + 64, 1 << 20); }, "its text lies outside", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages the files, so the next one starts from an emptied directory and two new
    // messages.
    std::filesystem::remove_all(dir.Path());
    dir.MakeDir("");
    TwoMessages();
    c.breakIt(*this);
    JamArea area(base, JamArea::Use::Read);
    if (c.wholeArea) {
      EXPECT_NE(area.Fault().find(c.fault), std::string::npos) << area.Fault();
      // A fault of the whole area makes every read fail too, even of a message whose own bytes
      // were left alone.
      EXPECT_EQ(area.Read(1).Is, JamRead::Kind::Corrupt);
      continue;
    }
    ASSERT_EQ(area.Fault(), "");
    // Damage to message 2 must not keep message 1 from being read.
    EXPECT_EQ(area.Read(1).Is, JamRead::Kind::Message);
    JamRead read = area.Read(2);
    EXPECT_EQ(read.Is, JamRead::Kind::Corrupt);
    EXPECT_NE(read.Fault.find(c.fault), std::string::npos) << read.Fault;
    EXPECT_NE(read.Fault.find("message 2"), std::string::npos) << read.Fault;
  }
}

// The tosser writes its misreadings back: counts with the top bit set and
// wrong numbers in the headers are no fault.
TEST_F(JamAreaTest, TheTossersMisreadCountsAreNoFault) {
  TwoMessages();
  std::string jhr = dir.Read("wall.jhr");
  // The index holds 2 messages, so this count disagrees as the 9 of the "counts" case does; the
  // top bit is what makes it acceptable.
  Put32At(jhr, 12, 0xFEFEFE82);
  Put32At(jhr, IndexOffset(1) + 48, 0xFFFFFF82);
  dir.Write("wall.jhr", jhr);
  JamArea area(base, JamArea::Use::Read);
  ASSERT_EQ(area.Fault(), "");
  EXPECT_EQ(area.Read(2).Is, JamRead::Kind::Message);
  EXPECT_EQ(Append(base, Message("cy", "third")), "");
}

TEST_F(JamAreaTest, ALockHeldElsewhereIsWaitedForThenReported) {
  TwoMessages();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    platform::ByteFile jhr(base + ".jhr", platform::ByteFile::Mode::ReadWrite);
    // The child takes the lock first and writes to the pipe afterwards, so the parent's read
    // returns only when the child is past this call.
    jhr.Lock(0, 1, 1000);
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  JamArea area(base, JamArea::Use::Append);
  // The wait is given in milliseconds and reported in whole seconds, so 200 shows as 0.
  EXPECT_EQ(area.Lock(200), base + ": stayed locked for 0 s");
  kill(holder, SIGKILL);
  // Once the child is reaped its files are closed and its lock is gone, so the same area object
  // can take the lock on a second try.
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(area.Lock(1000), "");
  close(ready[0]);
  close(ready[1]);
}

// A writer killed after each step of an append, and with that step's
// write torn in half, leaves an area that reads, and takes the next append.
TEST_F(JamAreaTest, AWriterKilledAtAnyStepLeavesAReadableArea) {
  using doorkit::JamStep;
  const struct {
    JamStep step;
    const char* torn;  // the file the step wrote, cut to half of what it added
  } stops[] = {{JamStep::Text, nullptr},   {JamStep::Text, "wall.jdt"},  {JamStep::Header, nullptr},
               {JamStep::Header, "wall.jhr"}, {JamStep::Index, nullptr}, {JamStep::Index, "wall.jdx"},
               {JamStep::BaseHeader, nullptr}};
  for (const auto& stop : stops) {
    SCOPED_TRACE(std::to_string(static_cast<int>(stop.step)) + (stop.torn ? stop.torn : ""));
    std::filesystem::remove_all(dir.Path());
    dir.MakeDir("");
    TwoMessages();
    // The length before the append is needed later to tell the bytes the step added from the older
    // ones.
    const std::string before = stop.torn ? dir.Read(stop.torn) : "";
    pid_t writer = fork();
    if (writer == 0) {
      Append(base, Message("killed", "never whole"), [&](JamStep s) {
        // SIGKILL ends the child on the spot: no destructor runs and nothing is tidied up or
        // completed.
        if (s == stop.step) raise(SIGKILL);
      });
      // Reached only if the step never came; the child then exits normally and the WIFSIGNALED
      // check below fails.
      _exit(0);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    if (stop.torn) {
      std::string after = dir.Read(stop.torn);
      // For the index, two records are 16 bytes and three are 24, so the file is cut to 16 + 4 =
      // 20, half a record.
      dir.Write(stop.torn, after.substr(0, before.size() + (after.size() - before.size()) / 2));
    }
    {
      JamArea area(base, JamArea::Use::Read);
      ASSERT_EQ(area.Fault(), "");
      EXPECT_EQ(area.Read(2).Message.Text, "second\r");
      // A message counts from the moment its index record is whole. The comparison relies on the
      // JamStep values rising in the order of the steps; a torn index record leaves the count at
      // 2.
      bool indexed = stop.step >= JamStep::Index && !(stop.step == JamStep::Index && stop.torn);
      EXPECT_EQ(area.Count(), indexed ? 3u : 2u);
      if (indexed) {
        EXPECT_EQ(area.Read(3).Message.Text, "never whole\r");
      }
    }
    ASSERT_EQ(Append(base, Message("next", "after the kill")), "");
    JamArea area(base, JamArea::Use::Read);
    ASSERT_EQ(area.Fault(), "");
    // The new message is number 3 if the killed one never reached the index, else 4.
    JamRead last = area.Read(area.First() + area.Count() - 1);
    ASSERT_EQ(last.Is, JamRead::Kind::Message) << last.Fault;
    EXPECT_EQ(last.Message.Field(doorkit::JamSender), "next");
  }
}

}  // namespace
