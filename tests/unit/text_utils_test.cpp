#include "doorkit/prompts/text_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "prompts_fixture.h"

namespace {

using namespace std::string_literals;

TEST(TextUtilsTest, ProperNameCapitalisesAfterTheFourMarks) {
  const std::pair<std::string, std::string> cases[] = {
      {"o'NEIL-SMITH jr.", "O'Neil-Smith Jr."},
      {"dr.who", "Dr.Who"},
      {"x", "X"},
      {"", ""},
      {"ANNE  marie", "Anne  Marie"},
      {"\x8E" "BC \x84x", "\x8E" "bc \x84x"},  // only A-Z change case
      {"end-", "End-"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(doorkit::ProperName(in), out) << in;
}

TEST(TextUtilsTest, WithBackslashEndsThePathWithOneSeparator) {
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
  EXPECT_EQ(doorkit::LengthPrefixed(""), "\0"s);
  EXPECT_EQ(doorkit::LengthPrefixedText("\x03" "abc"), "abc");
  EXPECT_EQ(doorkit::LengthPrefixedText("\x05" "ab"), "ab");
  EXPECT_EQ(doorkit::LengthPrefixedText("\x01" "abc"), "a");
  const std::string long255(255, '\xC4');
  EXPECT_EQ(doorkit::LengthPrefixedText(doorkit::LengthPrefixed(long255)), long255);
  EXPECT_EQ(doorkit::FirstCode("A"), 65);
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
  doorkit::DoorSetBell(door, 5);
  doorkit::SendBell(door);
  EXPECT_EQ(TakeSent(), "\x07");
}

}  // namespace
