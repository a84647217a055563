#include "doorkit/output/output_parts_internal.h"
#include "doorkit/prompts/masked_input.h"

#include <gtest/gtest.h>

#include <string>

#include "doorkit/classic.h"
#include "doorkit/prompts/masked_input_internal.h"
#include "prompts_fixture.h"

namespace {

using namespace std::string_literals;

class MaskedInputTest : public promptstest::PromptTest {
 protected:
  void SetUp() override {
    PromptTest::SetUp();
    doorkit::DoorGotoXY(door, 4, 10);
    TakeSent();
  }
  std::string Masked(std::string_view mask) {
    std::string result = "stale";
    doorkit::DoorMaskedInput(door, mask, result);
    return result;
  }
  std::string FieldCells(int length) const { return fake.Row(4).substr(9, static_cast<size_t>(length)); }
  int Column() const { return OutputOf(door).Screen.CursorCol - 9; }  // field column of the cursor
};

constexpr std::string_view Phone = "(999) 999-9999";

TEST_F(MaskedInputTest, PhoneNumberFillsItsPlacesAndKeepsTheLiterals) {
  fake.caller->Type("5551234567\r");
  EXPECT_EQ(Masked(Phone), "(555) 123-4567");
  EXPECT_EQ(FieldCells(14), "(555) 123-4567");
  EXPECT_EQ(Column(), 15);  // just after the field
  EXPECT_TRUE(TakeSent().starts_with("(   )    -    \x1B[14D("));
}

TEST_F(MaskedInputTest, TheCursorStartsOnTheFirstPlace) {
  fake.caller->Type("\r");  // refused: places are empty
  fake.system.After(5, [this] {
    EXPECT_EQ(FieldCells(14), "(   )    -    ");
    EXPECT_EQ(Column(), 2);
    fake.caller->Type("123456789\r");  // nine digits: still refused
  });
  fake.system.After(10, [this] {
    EXPECT_EQ(Column(), 14);
    fake.caller->Type("0\r");
  });
  EXPECT_EQ(Masked(Phone), "(123) 456-7890");
}

TEST_F(MaskedInputTest, BackspaceStepsBackOverLiteralsAndBlanksThePlace) {
  fake.caller->Type("123");
  fake.system.After(5, [this] {
    EXPECT_EQ(Column(), 7);  // already past ") "
    fake.caller->Type("\b");
  });
  fake.system.After(10, [this] {
    EXPECT_EQ(Column(), 4);
    EXPECT_EQ(FieldCells(5), "(12 )");
    fake.caller->Type("94445556666\r");
  });
  EXPECT_EQ(Masked(Phone), "(129) 444-5556");
}

TEST_F(MaskedInputTest, BlankInAnAnyPlaceCountsAsEmpty) {
  fake.caller->Type("a \r");
  fake.system.After(5, [this] { fake.caller->Type("\bb\r"); });
  EXPECT_EQ(Masked("xx"), "ab");
}

TEST_F(MaskedInputTest, PlacesTakeOnlyTheirKindOfKey) {
  struct Case {
    std::string mask, typed, result;
  };
  const Case cases[] = {
      {"AAA", "q1wE\r", "QWE"},
      {"aa", "Qz\r", "Qz"},
      {"99", "a-12\r", "12"},
      {"XX", "a!\r", "A!"},
      {"x9", "~~5\r", "~5"},
      {"xX", "\t\x01\x16\x19\x0C" "ab\r", "aB"},  // control bytes fit nowhere
      {"a", "\x8Ex\r", "x"},  // only A-Z count as letters
      {"(-)", "\r", "(-)"},  // no places: Enter gives the mask
      {"9-9", "12\x7F" "3\r", "1-3"},  // DEL steps back as Backspace does
      // A VT Home or Delete, a function key or a modified arrow is read
      // whole: none leaves "~" or ";5A" to fill the places.
      {"xxx", "a\x1B[1~b\x1B[3~\x1B[15~\x1B[1;5Ac\r", "abc"},
  };
  for (const Case& c : cases) {
    fake.caller->Type(c.typed);
    EXPECT_EQ(Masked(c.mask), c.result) << c.mask << " " << c.typed;
    EXPECT_EQ(Pending(), "") << c.mask;
  }
}

TEST_F(MaskedInputTest, ExtendedKeysAreRefusedAtEveryPlace) {
  const std::pair<std::string, std::string> cases[] = {
      {"9", "1"}, {"a", "k"}, {"A", "K"}, {"x", "k"}, {"X", "K"}};
  for (const auto& [mask, result] : cases) {
    fake.console.Extended(0x48);  // Up
    fake.console.Extended(0x50);  // Down
    fake.console.Extended(0x53);  // Delete
    fake.caller->Type("\r");       // refused: the place is still empty
    fake.system.After(5, [this] { fake.caller->Type("k1\r"); });
    EXPECT_EQ(Masked(mask), result) << mask;
    Pending();
  }
}

TEST_F(MaskedInputTest, CursorKeysMoveWithinTheField) {
  // Home, then End, Left over the "-" and Right: each lands on a place.
  fake.caller->Type("12345");
  fake.system.After(5, [this] {
    EXPECT_EQ(Column(), 9);
    fake.caller->Type("\x1B[H");  // Home: position 1 is a literal, skipped at once
  });
  fake.system.After(10, [this] {
    EXPECT_EQ(Column(), 2);
    fake.caller->Type("\x1B[K");  // End: the last place
  });
  fake.system.After(15, [this] {
    EXPECT_EQ(Column(), 14);
    fake.console.Extended(0x4B);  // local Left, four times: over "-" too
    fake.console.Extended(0x4B);
    fake.console.Extended(0x4B);
    fake.console.Extended(0x4B);
  });
  fake.system.After(20, [this] {
    EXPECT_EQ(Column(), 9);
    fake.caller->Type("\x1B[C");  // Right onto "-", carried past it
  });
  fake.system.After(25, [this] {
    EXPECT_EQ(Column(), 11);
    fake.caller->Type("6789");
  });
  fake.system.After(30, [this] {
    EXPECT_EQ(Column(), 15);
    EXPECT_EQ(FieldCells(14), "(123) 45 -6789");
    fake.caller->Type("\x1B[K\r");  // End from just after the field: one back; refused Enter
  });
  fake.system.After(35, [this] {
    EXPECT_EQ(Column(), 14);
    fake.caller->Type("\x1B[H9876543210\r");  // Home, and the whole number again
  });
  EXPECT_EQ(Masked(Phone), "(987) 654-3210");
}

TEST_F(MaskedInputTest, MaskPlaceAnswersForEachPosition) {
  const std::string mask = "9-xXaA";
  const int expected[] = {1, 0, 1, 1, 1, 1, 1};
  for (int p = 1; p <= 7; ++p) EXPECT_EQ(doorkit::MaskPlace(mask, p), expected[p - 1]) << p;
  EXPECT_EQ(doorkit::MaskPlace("", 1), 1);
}

TEST_F(MaskedInputTest, AnEmptyMaskReturnsOnEnter) {
  fake.caller->Type("\x1B[K\r");
  EXPECT_EQ(Masked(""), "");
  EXPECT_EQ(TakeSent(), "");
}

}  // namespace

namespace {

TEST_F(MaskedInputTest, EscapeAloneLeavesTheFieldEmptyOnlyWhenAskedTo) {
  fake.caller->Type("12\x1B");
  fake.system.After(5, [this] { fake.caller->Type("34567890\r"); });
  EXPECT_EQ(Masked(Phone), "(123) 456-7890") << "ignored by default";
  fake.caller->Type("12\x1B");
  std::string result = "stale";
  doorkit::DoorMaskedInput(door, Phone, result, doorkit::EscapeKey::Ends);
  EXPECT_EQ(result, "");
  // A cursor key's Escape is no Escape alone.
  fake.caller->Type("1\x1B[D2345678901\r");
  EXPECT_EQ(doorkit::DoorMaskedInput(door, Phone, doorkit::EscapeKey::Ends), "(234) 567-8901");
}

}  // namespace
