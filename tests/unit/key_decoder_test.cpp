#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::KeyDecoder;

std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Every key the decoder gives for `bytes` fed at once, the pending tail
// settled well after.
std::vector<std::string> Keys(const std::string& bytes, bool* anyAlt = nullptr) {
  KeyDecoder d;
  d.Feed(bytes, 1000);
  d.Expire(2000);
  std::vector<std::string> keys;
  while (d.KeyWaiting()) {
    if (anyAlt && d.AltHeld()) *anyAlt = true;
    keys.push_back(d.ReadKey());
  }
  return keys;
}

TEST(KeyDecoder, TerminalSequencesGiveThePcKeys) {
  struct Case {
    const char* name;
    std::string bytes;
    int scan;
  };
  const Case cases[] = {
      {"CSI up", "\x1b[A", 0x48},        {"CSI down", "\x1b[B", 0x50},
      {"CSI right", "\x1b[C", 0x4D},     {"CSI left", "\x1b[D", 0x4B},
      {"SS3 up", "\x1bOA", 0x48},        {"SS3 left", "\x1bOD", 0x4B},
      {"CSI home", "\x1b[H", 0x47},      {"CSI end", "\x1b[F", 0x4F},
      {"SS3 home", "\x1bOH", 0x47},      {"SS3 end", "\x1bOF", 0x4F},
      {"VT home", "\x1b[1~", 0x47},      {"VT end", "\x1b[4~", 0x4F},
      {"rxvt home", "\x1b[7~", 0x47},    {"rxvt end", "\x1b[8~", 0x4F},
      {"insert", "\x1b[2~", 0x52},       {"delete", "\x1b[3~", 0x53},
      {"page up", "\x1b[5~", 0x49},      {"page down", "\x1b[6~", 0x51},
      {"F1 SS3", "\x1bOP", 0x3B},        {"F4 SS3", "\x1bOS", 0x3E},
      {"F1 VT", "\x1b[11~", 0x3B},       {"F5 VT", "\x1b[15~", 0x3F},
      {"F6", "\x1b[17~", 0x40},          {"F10", "\x1b[21~", 0x44},
      {"F1 console", "\x1b[[A", 0x3B},   {"F5 console", "\x1b[[E", 0x3F},
      {"ctrl-up", "\x1b[1;5A", 0x48},    {"shift-F3", "\x1b[1;2R", 0x3D},
      {"ctrl-delete", "\x1b[3;5~", 0x53}, {"shift-tab", "\x1b[Z", 0x0F},
  };
  for (const Case& c : cases) {
    bool alt = false;
    EXPECT_EQ(Keys(c.bytes, &alt), std::vector<std::string>{Ext(c.scan)}) << c.name;
    EXPECT_FALSE(alt) << c.name;
  }
}

TEST(KeyDecoder, OrdinaryKeysAreOneByte) {
  EXPECT_EQ(Keys("aZ1 \r\t\x03"), (std::vector<std::string>{"a", "Z", "1", " ", "\r", "\t", "\x03"}));
  // The terminal's Backspace (DEL) is the PC's byte 8; Ctrl-@ the PC's 0,03h.
  EXPECT_EQ(Keys("\x7f\x08"), (std::vector<std::string>{"\x08", "\x08"}));
  EXPECT_EQ(Keys(std::string(1, '\0')), std::vector<std::string>{Ext(0x03)});
  // Typed non-ASCII text comes in UTF-8 and becomes the code page's byte.
  EXPECT_EQ(Keys("\xc3\xa9\xe2\x96\x91"), (std::vector<std::string>{"\x82", "\xb0"}));
  // The glyphs of control bytes ("←" is the PC's glyph of Escape) are no keys.
  EXPECT_TRUE(Keys("←☺").empty());
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  for (const std::string bytes : {"\x1b[99~", "\x1b[E", "\x1b[?1;2c", "\x1b[<0;3;4M", "\x1bOx",
                                  "\x1b[[Z", "\x1b[200~"}) {
    EXPECT_TRUE(Keys(bytes).empty()) << bytes.substr(1);
  }
  // The text around an unknown one comes through untouched.
  EXPECT_EQ(Keys("a\x1b[12;34;56xb"), (std::vector<std::string>{"a", "b"}));
  // A control byte breaks a sequence off and is itself a key.
  EXPECT_EQ(Keys("\x1b[1\r"), std::vector<std::string>{"\r"});
}

TEST(KeyDecoder, EscapeThenAKeyIsThatKeyWithAlt) {
  struct Case {
    std::string keys;
    int scan;
  };
  const Case cases[] = {{"rR", 0x13}, {"xX", 0x2D}, {"hH", 0x23}, {"jJ", 0x24}, {"cC", 0x2E},
                        {"qQ", 0x10}, {"pP", 0x19}, {"aA", 0x1E}, {"lL", 0x26}, {"zZ", 0x2C},
                        {"mM", 0x32}, {"1!", 0x78}, {"9(", 0x80}, {"0)", 0x81}, {"-_", 0x82},
                        {"=+", 0x83}};
  for (const Case& c : cases) {
    for (char k : c.keys) {
      KeyDecoder d;
      d.Feed(std::string{'\x1b', k}, 1000);
      ASSERT_TRUE(d.KeyWaiting()) << k;
      EXPECT_TRUE(d.AltHeld()) << k;
      EXPECT_EQ(d.ReadKey(), Ext(c.scan)) << k;
      EXPECT_FALSE(d.KeyWaiting()) << k;
    }
  }
  // Alt-O and Alt-[ begin like sequences: they are told apart by the pause.
  KeyDecoder d;
  d.Feed("\x1bO", 1000);
  EXPECT_FALSE(d.KeyWaiting());
  d.Expire(1031);
  EXPECT_TRUE(d.AltHeld());
  EXPECT_EQ(d.ReadKey(), Ext(0x18));
}

TEST(KeyDecoder, AltHeldOnlyWhileTheAltKeyIsNext) {
  KeyDecoder d;
  d.Feed("x\x1bxy", 1000);
  EXPECT_FALSE(d.AltHeld());
  EXPECT_EQ(d.ReadKey(), "x");
  EXPECT_TRUE(d.AltHeld());
  EXPECT_EQ(d.ReadKey(), Ext(0x2D));
  EXPECT_FALSE(d.AltHeld());
  EXPECT_EQ(d.ReadKey(), "y");
  EXPECT_FALSE(d.AltHeld());
  EXPECT_EQ(d.ReadKey(), "");
}

TEST(KeyDecoder, LoneEscapeByTheThirtyMillisecondRule) {
  KeyDecoder d;
  d.Feed("\x1b", 1000);
  EXPECT_FALSE(d.KeyWaiting());
  EXPECT_EQ(d.MsToExpiry(1010), 20);
  d.Expire(1029);
  EXPECT_FALSE(d.KeyWaiting());
  d.Feed("x", 1029);  // within the pause: Alt-X
  EXPECT_TRUE(d.AltHeld());
  EXPECT_EQ(d.ReadKey(), Ext(0x2D));
  EXPECT_EQ(d.MsToExpiry(1029), -1);

  d.Feed("\x1b", 2000);
  d.Expire(2030);
  EXPECT_FALSE(d.AltHeld());
  EXPECT_EQ(d.ReadKey(), "\x1b");

  // A key that comes after the pause is a key of its own, even without an
  // Expire in between.
  d.Feed("\x1b", 3000);
  d.Feed("x", 3031);
  EXPECT_EQ(d.ReadKey(), "\x1b");
  EXPECT_EQ(d.ReadKey(), "x");

  // Escape twice: the first stands alone.
  d.Feed("\x1b\x1b", 4000);
  EXPECT_EQ(d.ReadKey(), "\x1b");
  d.Expire(4100);
  EXPECT_EQ(d.ReadKey(), "\x1b");
  EXPECT_FALSE(d.KeyWaiting());
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
  KeyDecoder d;
  d.Feed("\x1b", 0);
  d.Feed("[", 20);
  d.Feed("2", 40);  // each byte within the pause of the one before
  d.Feed("1", 60);
  EXPECT_FALSE(d.KeyWaiting());
  d.Feed("~a", 80);
  EXPECT_EQ(d.ReadKey(), Ext(0x44));
  EXPECT_EQ(d.ReadKey(), "a");

  d.Feed("\xe2\x96", 100);  // a character split in two reads
  d.Feed("\x91", 110);
  EXPECT_EQ(d.ReadKey(), "\xb0");

  // A sequence that stalls is dropped, and nothing of it leaks.
  d.Feed("\x1b[1;", 200);
  d.Expire(300);
  EXPECT_FALSE(d.KeyWaiting());
  d.Feed("5A", 310);
  EXPECT_EQ(d.ReadKey(), "5");
  EXPECT_EQ(d.ReadKey(), "A");
}

}  // namespace
