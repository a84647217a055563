// The wall shared through an echo area (--echo): lines of other boards
// taken in at the start of a call, posts appended for the tosser, and an
// area that cannot be reached costing the call nothing.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "doorkit/echo/echo_exchange.h"
#include "doorkit/echo/echo_lines_internal.h"
#include "wall_fixture.h"

namespace {

using e2e::Session;
using e2e::Trim;

// Adds an echo area at msg/wall below the door's directory, which SetUp creates before a test
// tosses or posts anything. Area() is a path without extension, as --echo takes it; the files on
// disk add theirs, such as wall.jhr. The board under test is 21:1/101 and tossed messages come
// from 21:1/102.
class WallEchoE2e : public e2e::WallFixture {
 protected:
  std::string Area() const { return (dir.Path() / "msg" / "wall").string(); }
  std::vector<std::string> EchoArgs() { return {"--echo=" + Area(), "--address=21:1/101", "--log=" + Log()}; }
  std::string Log() const { return (dir.Base() / "calls.log").string(); }
  void SetUp() override {
    WallFixture::SetUp();
    std::filesystem::create_directories(dir.Path() / "msg");
  }
  // A message from another board as its tosser puts it in the area.
  void Toss(const std::string& writer, const std::string& text, const std::string& msgid,
            const std::string& chrs = "CP437 2") {
    // EchoMessage builds the message as a door would post it; the attribute, MSGID and charset are
    // then overwritten so that it looks like one brought in by a tosser, without JamLocal. `chrs`
    // changes the label only, so `text` must already be in that charset.
    doorkit::JamMessage m = doorkit::EchoMessage({writer, text, "Board B", {21, 1, 102, 0}, 0, "other 1.0", 1});
    m.Attribute = doorkit::JamTypeEcho | doorkit::JamSent;
    for (auto& f : m.Fields) {
      if (f.Id == doorkit::JamMsgId) f.Data = msgid;
      if (f.Id == doorkit::JamKludge) f.Data = "CHRS: " + chrs;
    }
    doorkit::JamArea area(Area(), doorkit::JamArea::Use::Append);
    ASSERT_EQ(area.Lock(1000), "");
    ASSERT_EQ(area.Append(m), "");
  }
  // Comparing inodes tells a wall replaced by a new file from one left alone, which equal lines
  // could not.
  ino_t WallInode() {
    struct stat st {};
    stat((dir.Path() / "SCRAWLX.DAT").c_str(), &st);
    return st.st_ino;
  }
};

TEST_F(WallEchoE2e, OtherBoardsLinesShowOnceWithWriterAndBoard) {
  // The literal is split before "e" because a hex escape would swallow that letter as another
  // digit.
  Toss("Hans M\xC3\xBCller", "gr\xC3\xBC\xC3\x9F" "e aus b", "21:1/102 00000001", "UTF-8 4");
  // This MSGID carries the address given in --address, so the line counts as the board's own and
  // must not come back from the area.
  Toss("me", "my own line", "21:1/101 00000001");
  Toss("Hans M\xC3\xBCller", "gr\xC3\xBC\xC3\x9F" "e aus b", "21:1/102 00000001", "UTF-8 4");  // twice in the area
  Toss("ann", "\x1B[5mblink\x1B[0m and \x16\x01\x0F" "avatar", "21:1/102 00000002");
  Session& s = Start(Door(EchoArgs()));
  EXPECT_EQ(Trim(s.Row(19)), "grüße aus b - (hans müller@board b)");
  EXPECT_EQ(Trim(s.Row(20)), "blink and avatar - (ann@board b)");
  EXPECT_EQ(s.Received().find("my own line"), std::string::npos);
  EXPECT_EQ(Trim(s.Row(23)), "");
  ExpectCallEndsOpen();
  std::vector<std::string> wall = Wall();
  ASSERT_EQ(wall.size(), 17u);
  // The two new lines take indexes 15 and 16, so index 14 holds the line that came just before
  // them.
  EXPECT_EQ(wall[14], "support: the scrawl pit ─ 555-0142 ─ open all night, every night");
  EXPECT_TRUE(dir.Exists("SCRAWLX.DAT.echo"));
  // Nothing new: the wall is not stored again.
  ino_t before = WallInode();
  // The area still holds all four messages, so this call must recognise them as already dealt
  // with.
  Start(Door(EchoArgs()));
  ExpectCallEndsOpen();
  EXPECT_EQ(WallInode(), before);
  EXPECT_EQ(Wall(), wall);
}

TEST_F(WallEchoE2e, APostIsStoredThenAppendedAsLocalEchomail) {
  std::vector<std::string> args = EchoArgs();
  args.push_back("--board=The Scrawl Pit");
  Start(Door(args));
  Post("hello net");
  ExpectCallEndsOpen();
  // The wall has the lower-cased name, while the message below keeps the sender as the drop file
  // spells it.
  EXPECT_EQ(Wall().back(), "hello net - (john doe)");
  doorkit::JamArea area(Area(), doorkit::JamArea::Use::Read);
  ASSERT_EQ(area.Fault(), "");
  ASSERT_EQ(area.Count(), 1u);
  doorkit::JamMessage m = area.Read(1).Message;
  // JamLocal without JamSent marks a post still to go out, unlike the messages Toss makes.
  EXPECT_EQ(m.Attribute, doorkit::JamLocal | doorkit::JamTypeEcho);
  EXPECT_EQ(m.Field(doorkit::JamSender), "JOHN DOE");
  EXPECT_EQ(m.Field(doorkit::JamReceiver), "All");
  EXPECT_TRUE(m.Field(doorkit::JamMsgId).starts_with("21:1/101 ")) << m.Field(doorkit::JamMsgId);
  EXPECT_TRUE(m.Field(doorkit::JamPid).starts_with("scrawlx ")) << m.Field(doorkit::JamPid);
  EXPECT_EQ(m.Field(doorkit::JamKludge), "CHRS: CP437 2");
  // Lines in the message end in a bare CR: the post, the tear line starting with "---", then the
  // origin line with the board's address.
  EXPECT_TRUE(m.Text.starts_with("hello net\r--- scrawlx ")) << m.Text;
  EXPECT_TRUE(m.Text.ends_with("\r * Origin: The Scrawl Pit (21:1/101)\r")) << m.Text;
  // Without --board, the drop file's board name.
  Start(Door(EchoArgs()));
  Post("second");
  ExpectCallEndsOpen();
  doorkit::JamArea again(Area(), doorkit::JamArea::Use::Read);
  EXPECT_TRUE(again.Read(2).Message.Text.ends_with(" * Origin: TEST BOARD (21:1/101)\r"));
  // Each post needs a MSGID of its own, or other systems could drop the second as a duplicate.
  EXPECT_NE(again.Read(2).Message.Field(doorkit::JamMsgId), m.Field(doorkit::JamMsgId));
}

TEST_F(WallEchoE2e, AnAreaThatCannotBeReadCostsNothingAndIsToldOnce) {
  Toss("ann", "one", "21:1/102 1");
  // Toss first makes a valid area, so the one damaged byte, the M of the JAM signature, is the
  // sole reason for refusal.
  std::string jhr = dir.Read("msg/wall.jhr");
  jhr[2] = 'X';
  dir.Write("msg/wall.jhr", jhr);
  Session& s = Start(Door(EchoArgs()));
  EXPECT_EQ(Trim(s.Row(23)), "the shared wall cannot be reached now");
  Post("still local");
  EXPECT_EQ(Trim(s.Row(23)), "");  // once
  ExpectCallEndsOpen();
  EXPECT_EQ(Wall().back(), "still local - (john doe)");
  EXPECT_EQ(dir.Read("msg/wall.jhr"), jhr);  // nothing appended to an area that did not check out
  EXPECT_NE(dir.StderrText().find("scrawlx: shared wall: " + Area() + ".jhr: not a JAM area (wrong signature)"),
            std::string::npos)
      << dir.StderrText();
  // The log lies in Base(), one level above the door's directory. The post counts there although
  // it reached the local wall alone.
  std::string log = dir.Read("../calls.log");
  EXPECT_NE(log.find(" posts=1 "), std::string::npos) << log;
  EXPECT_NE(log.find(" echo=\"" + Area() + ".jhr: not a JAM area (wrong signature)\""), std::string::npos) << log;
}

// Both faults are set up at once, a directory in the wall's place and a broken area header, as
// both notices would use row 23.
TEST_F(WallEchoE2e, TheLocalWallsNoticeWinsRow23) {
  std::filesystem::create_directory(dir.Path() / "SCRAWLX.DAT");
  dir.Write("msg/wall.jhr", "not an area");
  Session& s = Start(Door(EchoArgs()));
  EXPECT_EQ(Trim(s.Row(23)), "the wall could not be read - posts are not stored for now");
  ExpectCallEndsOpen();
}

TEST_F(WallEchoE2e, AnEchoAreaNeedsTheBoardsAddress) {
  for (const auto& args : {std::vector<std::string>{"--echo=" + Area()},
                           std::vector<std::string>{"--echo=" + Area(), "--address=21:1/x"}}) {
    // The session is built directly because Start expects the bar, and here the door must exit
    // with 1 before showing it. One argument means the address is missing, two that its node "x"
    // is not a number.
    Session s(Door(args));
    EXPECT_EQ(s.WaitExit(), 1);
    EXPECT_NE(dir.StderrText().find(args.size() == 1 ? "Needs --address=ZONE:NET/NODE[.POINT]" : "Not a Network Address"),
              std::string::npos)
        << dir.StderrText();
  }
}

}  // namespace
