/*
 * Tables of inputs and expected results pin down the text helpers: letter case in CP437, the end
 * of a path and texts that carry their length in the first byte. These call plain functions, while
 * the tests on the fixture need a door over a fake platform, whose program path they set and whose
 * sent bytes they take.
 */
#include "doorkit/prompts/text_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "prompts_fixture.h"

namespace {

using namespace std::string_literals;

TEST(TextUtilsTest, ProperNameCapitalisesAfterTheFourMarks) {
  // A letter is raised at the start and after an apostrophe, hyphen, blank or dot, and lowered
  // elsewhere. Literals are split after \x8E because a hex escape would swallow the B and C as
  // further digits.
  const std::pair<std::string, std::string> cases[] = {
      {"o'NEIL-SMITH jr.", "O'Neil-Smith Jr."},
      {"dr.who", "Dr.Who"},
      {"x", "X"},
      {"", ""},
      {"ANNE  marie", "Anne  Marie"},
      {"\x8E" "BC \x84x", "\x8E" "bc \x8Ex"},  // CP437's letters change case as A-Z do
      {"end-", "End-"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(doorkit::ProperName(in), out) << in;
}

// The CP437 letters that have both cases, and only they, change case.
TEST(TextUtilsTest, CaseChangesForAToZAndTheCp437LettersOfBothCases) {
  const std::string upper = "AZ\x80\x9A\x90\x8E\x8F\x92\x99\xA5";  // Ç Ü É Ä Å Æ Ö Ñ
  const std::string lower = "az\x87\x81\x82\x84\x86\x91\x94\xA4";  // ç ü é ä å æ ö ñ
  EXPECT_EQ(doorkit::LowerText(upper), lower);
  EXPECT_EQ(doorkit::UpperText(lower), upper);
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    if (upper.find(c) != std::string::npos || lower.find(c) != std::string::npos) continue;
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) continue;
    EXPECT_EQ(doorkit::UpperChar(c), c) << b;  // ß, à, ê, Σ, ... have no other case here
    EXPECT_EQ(doorkit::LowerChar(c), c) << b;
  }
}

TEST(TextUtilsTest, WithBackslashEndsThePathWithOneSeparator) {
  // A path ending in either slash stays as it is; otherwise a backslash is added, even after
  // forward slashes or to an empty path.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\DOORS", "C:\\DOORS\\"},
      {"C:\\DOORS\\", "C:\\DOORS\\"},
      {"/opt/doors/", "/opt/doors/"},
      {"/opt/doors", "/opt/doors\\"},
      {"", "\\"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(doorkit::WithBackslash(in), out) << in;
}

TEST(TextUtilsTest, LengthPrefixedTextsRoundTrip) {
  EXPECT_EQ(doorkit::LengthPrefixed("abc"), "\x03" "abc");
  // The s suffix keeps the zero byte: a plain "\0" would turn into an empty string and not match
  // the one-byte result.
  EXPECT_EQ(doorkit::LengthPrefixed(""), "\0"s);
  EXPECT_EQ(doorkit::LengthPrefixedText("\x03" "abc"), "abc");
  // A prefix of 5 with two bytes behind it yields those two; below, a prefix of 1 cuts "abc" to
  // "a".
  EXPECT_EQ(doorkit::LengthPrefixedText("\x05" "ab"), "ab");
  EXPECT_EQ(doorkit::LengthPrefixedText("\x01" "abc"), "a");
  const std::string long255(255, '\xC4');
  EXPECT_EQ(doorkit::LengthPrefixedText(doorkit::LengthPrefixed(long255)), long255);
  EXPECT_EQ(doorkit::FirstCode("A"), 65);
  // The byte counts as unsigned, so the result is 255 and not -1.
  EXPECT_EQ(doorkit::FirstCode("\xFF"), 255);
  EXPECT_EQ(doorkit::FirstCode(""), 0);
}

class DoorUtilsTest : public promptstest::PromptTest {};

TEST_F(DoorUtilsTest, ProgramDirectoryIsTheExecutablesOwn) {
  fake.system.programPath = "/opt/doors/wall/run";
  EXPECT_EQ(doorkit::ProgramDirectory(door), "/opt/doors/wall/");
  fake.system.programPath = "run";
  EXPECT_EQ(doorkit::ProgramDirectory(door), "");
}

TEST_F(DoorUtilsTest, BellCanBeSilencedAndGivenBack) {
  doorkit::DoorSetBell(door, 0);
  doorkit::SendBell(door);
  EXPECT_EQ(TakeSent(), "");
  // The 5 turns the bell on and is no count: a single BEL is sent.
  doorkit::DoorSetBell(door, 5);
  doorkit::SendBell(door);
  EXPECT_EQ(TakeSent(), "\x07");
}

}  // namespace
