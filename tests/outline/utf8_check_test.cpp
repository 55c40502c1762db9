// The vector UTF-8 check against the codec's own decoder, on every kind of
// fault at every position within and across its 16-byte blocks.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "jString/codec.h"
#include "outline/utf8_check.h"

namespace kivra {
namespace {

// Checks the 16- and 32-byte-wide UTF-8 checks against the plain one, which must agree on both
// validity and the non-ASCII flag. One test places a table of good and faulty sequences at
// successive offsets, the other feeds mixed random bytes and cut Japanese text; both go through
// this helper. A failed ASSERT here leaves only the helper, so the calling loops carry on with
// further inputs.
void ExpectSameAsPlain(const std::string& s, const std::string& what) {
  const Utf8Check plain = CheckUtf8Plain(s);
  for (int width : {16, 32}) {
    const Utf8Check fast = CheckUtf8Width(s, width);
    ASSERT_EQ(fast.valid, plain.valid) << what << " width " << width;
    ASSERT_EQ(fast.nonAscii, plain.nonAscii) << what << " width " << width;
  }
  // The codec's decoder is consulted only for input with a byte above 0x7F; pure ASCII rests on
  // the plain check alone.
  if (plain.nonAscii) {
    ASSERT_EQ(plain.valid, IsStrictUtf8Document(s)) << what;
  }
}

TEST(Utf8Check, EveryFaultAtEveryOffset) {
  struct Piece { const char* what; std::string bytes; bool valid; };
  const Piece pieces[] = {
      {"two-byte", "\xC3\xA9", true},
      {"three-byte", "\xE3\x81\x82", true},
      {"four-byte", "\xF0\x9F\x98\x80", true},
      {"highest", "\xF4\x8F\xBF\xBF", true},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"F5 lead", "\xF5\x80\x80\x80", false},
      {"overlong two", "\xC1\xBF", false},
      {"overlong three", "\xE0\x9F\xBF", false},
      {"lowest three", "\xE0\xA0\x80", true},
      {"overlong four", "\xF0\x8F\xBF\xBF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"below surrogates", "\xED\x9F\xBF", true},
      {"lone continuation", "\x80", false},
      {"cut three-byte", "\xE3\x81", false},
      {"cut four-byte", "\xF0\x9F\x98", false},
      {"lead then ASCII", "\xE3" "a", false},
      {"extra continuation", "\xC3\xA9\xA9", false},
      {"FF", "\xFF", false},
      {"CP932", "\x82\xA0\x81\x40", false},
  };
  for (const Piece& p : pieces) {
    // Offsets 0 to 69 run past two 32-byte blocks: with 31 letters before it, a three-byte piece
    // fills bytes 31 to 33 and straddles the boundary.
    for (size_t before = 0; before < 70; ++before) {
      // No suffix starts with a continuation byte, so none can complete a cut sequence; the empty
      // one leaves the fault at the very end of the input.
      for (const char* after : {"", "x", "\xE3\x81\x82", "0123456789abcdefghij"}) {
        const std::string s = std::string(before, 'a') + p.bytes + after;
        ExpectSameAsPlain(s, std::string(p.what) + " after " + std::to_string(before));
        ASSERT_EQ(CheckUtf8(s).valid, p.valid) << p.what << " after " << before;
      }
    }
  }
}

TEST(Utf8Check, RandomBytesAndJapaneseText) {
  // The fixed seed makes a failing round number reproducible.
  std::mt19937 rng(7);
  const std::string japanese = "本文は、見出しの後に続く。ＡＢＣ😀é\r\n";
  for (int round = 0; round < 3000; ++round) {
    std::string s;
    const int n = static_cast<int>(rng() % 80);
    for (int i = 0; i < n; ++i) {
      if (rng() % 3 == 0) {
        s += static_cast<char>(rng() % 256);
      } else {
        // Offsets count bytes, not characters, so a slice of 0 to 7 bytes can begin or end inside
        // a character.
        const size_t at = rng() % japanese.size();
        s += japanese.substr(at, rng() % 8);
      }
    }
    ExpectSameAsPlain(s, "round " + std::to_string(round));
  }
  std::string big;
  while (big.size() < 100000) big += japanese;
  EXPECT_TRUE(CheckUtf8(big).valid);
  EXPECT_TRUE(CheckUtf8(big).nonAscii);
  // 0xFF occurs nowhere in UTF-8, so the text becomes invalid whichever byte this replaces.
  big[77777] = '\xFF';
  for (int width : {16, 32}) EXPECT_FALSE(CheckUtf8Width(big, width).valid);
  EXPECT_FALSE(CheckUtf8(std::string(1000, 'a')).nonAscii);
  EXPECT_TRUE(CheckUtf8("").valid);
}

}  // namespace
}  // namespace kivra
