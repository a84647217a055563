/*
 * Checks the way of a wall line through echomail in both directions. EchoMessage builds a JAM
 * message from a post, LineFromMessage turns a message back into text, writer, board and message
 * id, and EchoWallLine fits such a line into a given width. Address parsing and formatting are
 * tested first. For the reading tests Foreign makes messages as another board would send them, so
 * a case gives only what it is about.
 */
#include "doorkit/echo/echo_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "doorkit/echo/echo_lines_internal.h"
#include "doorkit/echo/ftn_address_internal.h"

namespace {

using doorkit::EchoLine;
using doorkit::JamMessage;

TEST(FtnAddressTest, AddressesParseOnlyWhenWhole) {
  // A domain after "@" is accepted and dropped, and a missing point means 0. Zone 0, a missing
  // node, a dangling "." or a blank at the end make the whole text invalid.
  const struct {
    const char* text;
    bool ok;
    doorkit::FtnAddress want;
  } cases[] = {
      {"21:1/101", true, {21, 1, 101, 0}}, {"2:250/7.3", true, {2, 250, 7, 3}}, {"1:2/3@fidonet", true, {1, 2, 3, 0}},
      {"0:1/1", false, {}},  {"1:2", false, {}},       {"1:2/", false, {}},  {"1:2/3.", false, {}},
      {"1:2/3 ", false, {}}, {"1:70000/1", false, {}}, {"a:b/c", false, {}}, {"", false, {}},
  };
  for (const auto& c : cases) {
    auto got = doorkit::ParseFtnAddress(c.text);
    EXPECT_EQ(got.has_value(), c.ok) << c.text;
    // For refused texts `want` is only a filler and is not compared.
    if (got && c.ok) {
      EXPECT_EQ(*got, c.want) << c.text;
    }
  }
  // The point is written only when it is not 0.
  EXPECT_EQ(doorkit::FtnAddressText({2, 250, 7, 3}), "2:250/7.3");
  EXPECT_EQ(doorkit::FtnAddressText({21, 1, 101, 0}), "21:1/101");
  EXPECT_EQ(doorkit::MsgIdAddress("21:1/102@fsxnet 5f00aa01"), (doorkit::FtnAddress{21, 1, 102, 0}));
  // The address is in the last parentheses; "(Old)" before it belongs to the board's name.
  EXPECT_EQ(doorkit::OriginAddress("The (Old) Pit (21:1/102)"), (doorkit::FtnAddress{21, 1, 102, 0}));
}

TEST(EchoMessageTest, APostIsLocalEchomailWithItsKludgesTearAndOrigin) {
  doorkit::EchoPost post{"jo caller", "hello wall", "The Pit", {21, 1, 101, 0}, 0x5f00aa01, "scrawlx 2.0", 1700000000};
  JamMessage m = doorkit::EchoMessage(post);
  EXPECT_EQ(m.Attribute, doorkit::JamLocal | doorkit::JamTypeEcho);
  EXPECT_EQ(m.DateWritten, 1700000000u);
  EXPECT_EQ(m.Field(doorkit::JamSender), "jo caller");
  EXPECT_EQ(m.Field(doorkit::JamReceiver), "All");
  EXPECT_EQ(m.Field(doorkit::JamSubject), "wall");
  EXPECT_EQ(m.Field(doorkit::JamOriginAddress), "21:1/101");
  // The serial 0x5f00aa01 is written as eight hex digits after the address.
  EXPECT_EQ(m.Field(doorkit::JamMsgId), "21:1/101 5f00aa01");
  EXPECT_EQ(m.Field(doorkit::JamPid), "scrawlx 2.0");
  EXPECT_EQ(m.Field(doorkit::JamKludge), "CHRS: CP437 2");
  EXPECT_EQ(m.Text, "hello wall\r--- scrawlx 2.0\r * Origin: The Pit (21:1/101)\r");
  // The origin line keeps to 79 columns: the board's name gives way.
  post.Board = std::string(100, 'b');
  std::string text = doorkit::EchoMessage(post).Text;
  size_t origin = text.find(" * Origin: ");
  // The origin line is the last one, so the rest of the text less its closing CR is its length. "
  // * Origin: " and " (21:1/101)" take 11 columns each, which leaves 57 of the 100 letters.
  EXPECT_EQ(text.size() - origin - 1, 79u);
  EXPECT_TRUE(text.ends_with("b (21:1/101)\r"));
  // Read back, it is the same line.
  auto line = doorkit::LineFromMessage(m);
  // `m` was built before the board's name was changed, so it still says "The Pit".
  ASSERT_TRUE(line);
  EXPECT_EQ(line->Text, "hello wall");
  EXPECT_EQ(line->Writer, "jo caller");
  EXPECT_EQ(line->Board, "The Pit");
  EXPECT_TRUE(doorkit::IsOwnMessage(m, {21, 1, 101, 0}));
}

// Marked sent and not local, with a MSGID from 21:1/102. The CHRS field is left out when `chrs` is
// empty, which is a case of its own.
JamMessage Foreign(const std::string& text, const std::string& chrs = "", const std::string& from = "Ann") {
  JamMessage m;
  m.Attribute = doorkit::JamTypeEcho | doorkit::JamSent;
  m.Fields = {{doorkit::JamSender, from}, {doorkit::JamMsgId, "21:1/102 00000001"}};
  if (!chrs.empty()) m.Fields.push_back({doorkit::JamKludge, "CHRS: " + chrs});
  m.Text = text;
  return m;
}

TEST(EchoLineTest, TextsAreDecodedFromTheirCharsetAndCleaned) {
  // Some literals are split because a hex escape takes in all hex digits that follow: "\x07c"
  // would be one byte, not a bell and a "c". In the avatar case the \x19 goes together with the
  // two bytes after it and is not expanded into a run of "z". Line ends within the text become
  // blanks.
  const struct {
    const char* name;
    std::string text, chrs, want;
  } cases[] = {
      {"utf-8", "caf\xC3\xA9 \xE2\x96\x88", "UTF-8 4", "caf\x82 \xDB"},
      {"utf-8 without a cp437 form", "a\xE2\x82\xAC" "b", "UTF-8 4", "ab"},
      {"latin-1", "caf\xE9 \x85x", "LATIN-1 2", "caf\x82 x"},
      {"cp437", "caf\x82 \xDB", "CP437 2", "caf\x82 \xDB"},
      {"unknown read as cp437", "caf\x82", "KOI8-R 2", "caf\x82"},
      {"none read as cp437", "caf\x82", "", "caf\x82"},
      {"ansi", "\x1B[1;31mred\x1B[0m \x1B" "7x", "", "red x"},
      {"avatar", "\x16\x01\x0Fhi\x16\x08\x05\x05 \x19z\x50there", "", "hi there"},
      {"control bytes and blanks", "a\tb\x07" "c   d\x7F", "", "a b c d"},
      {"kludges, tear, origin, seen-by left out",
       "\x01TID: x\rone\rtwo\r--- prog\r * Origin: Far Board (21:1/102)\rSEEN-BY: 1/1\r\x01PATH: 1/102\r", "",
       "one two"},
  };
  for (const auto& c : cases) {
    auto line = doorkit::LineFromMessage(Foreign(c.text, c.chrs));
    ASSERT_TRUE(line) << c.name;
    EXPECT_EQ(line->Text, c.want) << c.name;
  }
  // A CHRS kludge in the text counts as one in a subfield does.
  EXPECT_EQ(doorkit::LineFromMessage(Foreign("\x01" "CHRS: UTF-8 4\rcaf\xC3\xA9\r"))->Text, "caf\x82");
  // A message with no text to show is no line.
  EXPECT_FALSE(doorkit::LineFromMessage(Foreign("\x1B[2J\r--- x\r")));
}

TEST(EchoLineTest, WriterAndBoardComeCleanFromTheMessage) {
  auto line = doorkit::LineFromMessage(
      Foreign("hi\r * Origin: The \x1B[5mPit (21:1/102)\r", "UTF-8 4", "J\xC3\xB6rg\x07\x1B[2J Doe"));
  ASSERT_TRUE(line);
  // The message's charset holds for the sender's name too, and control bytes and escape sequences
  // are taken out of it.
  EXPECT_EQ(line->Writer, "J\x94rg Doe");
  EXPECT_EQ(line->Board, "The Pit");
  EXPECT_EQ(line->MsgId, "21:1/102 00000001");
  // No origin line: the board is told by its address.
  EXPECT_EQ(doorkit::LineFromMessage(Foreign("hi\r"))->Board, "21:1/102");
  // A hostile name is cut to what a packet carries.
  EXPECT_EQ(doorkit::LineFromMessage(Foreign("hi", "", std::string(500, 'n')))->Writer.size(), doorkit::FtnNameBytes);
}

TEST(EchoLineTest, OwnMessagesAreKnownByAddressOrLocalFlag) {
  JamMessage m = Foreign("hi");
  EXPECT_FALSE(doorkit::IsOwnMessage(m, {21, 1, 101, 0}));
  // The address in the MSGID decides here. Below, the local flag alone is enough, although the
  // addresses differ.
  EXPECT_TRUE(doorkit::IsOwnMessage(m, {21, 1, 102, 0}));
  m.Attribute = doorkit::JamLocal;  // written here, not yet sent
  EXPECT_TRUE(doorkit::IsOwnMessage(m, {21, 1, 101, 0}));
}

TEST(EchoLineTest, WallLinesFitTheBoardGivingWayFirstThenTheText) {
  // " - (", the writer's 6 letters, "@" and ")" take 12 of the 79 columns, so text and board share
  // 67. For 40 and 30 the board drops to 27; for 60 and 30 it stops at 8 and the text is cut to
  // 59.
  const struct {
    size_t text, board;
    std::string want;  // the board's and the text's lengths as shown, "T/B"
  } cases[] = {
      {20, 10, "20/10"},  // fits
      {40, 30, "40/27"},  // the board shortened
      {60, 30, "59/8"},   // the board to its least, then the text cut
      {90, 4, "63/4"},    // a short board kept, the text cut
  };
  for (const auto& c : cases) {
    EchoLine line{"writer", std::string(c.board, 'b'), std::string(c.text, 't'), ""};
    std::string shown = doorkit::EchoWallLine(line, 79);
    EXPECT_LE(shown.size(), 79u);
    size_t t = shown.find(" - (");
    // The 2 stands for the "@" before the board and the ")" after it.
    size_t b = shown.size() - shown.find('@') - 2;
    EXPECT_EQ(std::to_string(t) + "/" + std::to_string(b), c.want) << shown;
    EXPECT_NE(shown.find("(writer@"), std::string::npos);
  }
  // The writer's name is not shortened: its 35 letters and the 5 of the board stay, and the text
  // has to give way.
  EchoLine longName{std::string(35, 'w'), "board", std::string(70, 't'), ""};
  EXPECT_NE(doorkit::EchoWallLine(longName, 79).find(std::string(35, 'w') + "@board)"), std::string::npos);
}

}  // namespace
