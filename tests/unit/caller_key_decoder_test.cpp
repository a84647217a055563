#include "doorkit/call/caller_key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using doorkit::CallerKey;
using doorkit::CallerKeyDecoder;
using Step = CallerKeyDecoder::Step;

// A key as the table writes it: the byte itself, "ESC" (a lone Escape),
// "ESC+" (an Escape with a byte after it that begins no sequence), or the
// sequence as "CSI A", "CSI 3 ~" (its first number when it had parameters),
// "SS3 H", or "CSI cut" when it was cut off.
std::string Shown(const CallerKey& key) {
  switch (key.Type) {
    case CallerKey::Kind::None: return "none";
    case CallerKey::Kind::Byte: return std::string(1, key.Byte);
    case CallerKey::Kind::Escape: return key.Followed ? "ESC+" : "ESC";
    case CallerKey::Kind::Sequence: break;
  }
  std::string shown = key.Introducer == '[' ? "CSI " : "SS3 ";
  if (!key.Final) return shown + "cut";
  if (!key.Plain) shown += std::to_string(key.First) + " ";
  return shown + key.Final;
}

// Every key of `bytes`, a byte left unread fed again as a reader would,
// and what was under way when the bytes stop taken as stalled.
std::vector<std::string> Decoded(const std::string& bytes) {
  CallerKeyDecoder decoder;
  std::vector<std::string> keys;
  Step last = Step::Done;
  for (size_t i = 0; i < bytes.size(); ++i) {
    last = decoder.Take(static_cast<uint8_t>(bytes[i]));
    if (last == Step::More) continue;
    keys.push_back(Shown(decoder.Key()));
    if (last == Step::DoneBefore) --i;
  }
  if (last == Step::More) keys.push_back(Shown(decoder.Key()));
  return keys;
}

using Keys = std::vector<std::string>;

TEST(CallerKeyDecoder, EndsEachKeyWhereTheTerminalEndedIt) {
  const struct {
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"a\r\x7F\x01", {"a", "\r", "\x7F", "\x01"}},
      {"\xE9", {"\xE9"}},
      {"\x1B[A\x1B[K", {"CSI A", "CSI K"}},
      {"\x1B[3~x", {"CSI 3 ~", "x"}},  // VT Delete leaves no "~"
      {"\x1B[1~\x1B[15~", {"CSI 1 ~", "CSI 15 ~"}},
      {"\x1B[1;5D", {"CSI 1 D"}},
      {"\x1B[?25h", {"CSI 0 h"}},
      {"\x1B[123456~", {"CSI 9999 ~"}},
      {"\x1BOH\x1BOP\x1BO~", {"SS3 H", "SS3 P", "SS3 ~"}},
      {"\x1B", {"ESC"}},
      {"\x1Bx", {"ESC+", "x"}},
      {"\x1B\x1B[B", {"ESC+", "CSI B"}},
      {"\x1B\x1B", {"ESC+", "ESC"}},
      // Stalled, or broken off by a byte that has no place in a sequence,
      // which is then read on its own.
      {"\x1B[12", {"CSI cut"}},
      {"\x1BO", {"SS3 cut"}},
      {"\x1B[1\rz", {"CSI cut", "\r", "z"}},
      {"\x1B[\x1B[C", {"CSI cut", "CSI C"}},
      {"\x1BO\x7F", {"SS3 cut", "\x7F"}},
      {"\x1B[2\xE9", {"CSI cut", "\xE9"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decoded(c.bytes), c.keys) << c.bytes.substr(1);
}

TEST(CallerKeyDecoder, ASequenceIsCutAfterItsLongestLength) {
  const std::string longest(CallerKeyDecoder::LongestSequence - 1, '0');
  EXPECT_EQ(Decoded("\x1B[" + longest + "~"), (Keys{"CSI 0 ~"})) << "a final in the last place";
  Keys cut{"CSI cut", "0", "0", "x"};
  EXPECT_EQ(Decoded("\x1B[" + longest + "000x"), cut);
}

TEST(CallerKeyDecoder, SaysWhileOnlyAnEscapeIsUnderWay) {
  CallerKeyDecoder decoder;
  EXPECT_FALSE(decoder.OnlyEscape());
  EXPECT_EQ(decoder.Take(0x1B), Step::More);
  EXPECT_TRUE(decoder.OnlyEscape());
  EXPECT_EQ(decoder.Take('['), Step::More);
  EXPECT_FALSE(decoder.OnlyEscape());
  EXPECT_EQ(decoder.Take('D'), Step::Done);
  EXPECT_EQ(Shown(decoder.Key()), "CSI D");
  EXPECT_EQ(decoder.Key().Type, CallerKey::Kind::None) << "a key is given once";
}

}  // namespace
