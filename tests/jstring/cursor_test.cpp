/*
 * Checks the functions that walk code page 932 text byte by byte, where a character takes one or
 * two bytes and a second byte may equal an ASCII letter or backslash. StepChar, CopyChar and
 * CompareChar move the caller's pointers by the width they handled, so the tests check positions
 * as well as results. Strings end at NUL, and a lead byte directly before it counts as a
 * single-byte character.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "jString/jstring.h"

namespace kivra {
namespace {

// ア = 83 41 (trail looks like 'A'), ソ = 83 5C (trail is the backslash).
constexpr char kA[] = "\x83\x41";
constexpr char kSo[] = "\x83\x5C";

TEST(LeadByte, RangesOfCodePage932) {
  for (int b = 0; b < 256; ++b) {
    // The gap from A0 to DF holds the single-byte half-width katakana, so two ranges are needed.
    const bool expected = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(IsLeadByte(static_cast<unsigned char>(b)), expected) << b;
  }
}

TEST(StepChar, WidthsAndEnd) {
  struct Case {
    std::string text;
    std::vector<int> widths;
  };
  const Case cases[] = {
      {"", {}},
      {"ab", {1, 1}},
      {std::string(kSo) + "x", {2, 1}},
      {"\xB1\xB2", {1, 1}},            // half-width katakana
      {"a\x83", {1, 1}},               // lone lead byte at the end
      {std::string(kA) + kSo, {2, 2}},
  };
  for (const auto& c : cases) {
    const char* p = c.text.c_str();
    std::vector<int> widths;
    // StepChar advances p itself; width 0 means the NUL was reached and ends the loop.
    for (int w; (w = StepChar(p)) != 0;) widths.push_back(w);
    EXPECT_EQ(widths, c.widths) << c.text;
    EXPECT_EQ(p, c.text.c_str() + c.text.size());
    EXPECT_EQ(StepChar(p), 0);
    EXPECT_EQ(p, c.text.c_str() + c.text.size()) << "end must not move";
  }
}

TEST(IsDoubleByteAt, LeadFollowedByNulIsSingle) {
  EXPECT_TRUE(IsDoubleByteAt(kSo));
  // The byte after 83 is the literal's own NUL, which cannot be a trail byte.
  EXPECT_FALSE(IsDoubleByteAt("\x83"));
  EXPECT_FALSE(IsDoubleByteAt(""));
  EXPECT_FALSE(IsDoubleByteAt("A\x41"));
}

TEST(CopyChar, FlagDecidesWidth) {
  char out[8] = {};
  char* d = out;
  const char* s = kSo;
  EXPECT_EQ(CopyChar(d, s, true), 2);
  EXPECT_EQ(std::string(out, 2), kSo);
  EXPECT_EQ(*s, '\0');

  // With the flag off only 83 is copied, leaving the source on the trail byte 5C.
  char out2[8] = {};
  d = out2;
  s = kSo;
  EXPECT_EQ(CopyChar(d, s, false), 1);
  EXPECT_EQ(d, out2 + 1);
  EXPECT_EQ(s, kSo + 1);

  // At the end of the source nothing is written, not even a NUL, although the flag asks for two
  // bytes.
  char untouched[2] = {'z', '\0'};
  d = untouched;
  s = "";
  EXPECT_EQ(CopyChar(d, s, true), 0);
  EXPECT_EQ(untouched[0], 'z');
  EXPECT_EQ(d, untouched);
}

TEST(CompareChar, PathsAndMoves) {
  struct Case {
    const char* a;
    const char* b;
    bool ignoreCase;
    bool ignoreDouble;
    int sign;     // -1, 0, 1
    int advance;  // bytes both positions move on equality
  };
  const Case cases[] = {
      {"a", "a", false, false, 0, 1},
      {"a", "A", false, false, 1, 0},
      {"a", "A", true, false, 0, 1},
      {"[", "{", true, false, -1, 0},  // only letters fold
      {kSo, kSo, false, false, 0, 2},
      {kA, kSo, false, false, -1, 0},
      // One double-byte, one single: only the first bytes count.
      {kSo, "\x83", false, false, 0, 1},
      {kA, "A", false, false, 1, 0},
  };
  for (const auto& c : cases) {
    const char* a = c.a;
    const char* b = c.b;
    const int32_t r = CompareChar(a, b, c.ignoreCase, c.ignoreDouble);
    // Only the sign is compared, so the size of a nonzero result is left open.
    const int sign = (r > 0) - (r < 0);
    EXPECT_EQ(sign, c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(a - c.a, c.advance);
    EXPECT_EQ(b - c.b, c.advance);
  }
}

// A match returns the start of the text, not the position after the pattern. An empty pattern
// matches only empty text.
TEST(MatchAt, WholePatternAtPosition) {
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {
      {"abc", "ab", true},   {"abc", "abc", true}, {"ab", "abc", false},
      {"abc", "b", false},   {"", "", true},       {"a", "", false},
      {"Abc", "abc", false}, {"\x83\x5Cx", "\x83\x5C", true},
      {"\x83\x41", "\x83\x5C", false},
  };
  for (const auto& c : cases) {
    const char* r = MatchAt(c.text, c.pattern);
    EXPECT_EQ(r != nullptr, c.match) << c.text << " / " << c.pattern;
    if (r != nullptr) {
      EXPECT_EQ(r, c.text);
    }
  }
}

// A count of 0 measures the whole string, a negative one nothing. For n = 2 the widths are 2 + 1,
// giving 3 bytes.
TEST(MeasureChars, CountsCharactersAndBytes) {
  const std::string text = std::string(kSo) + "a" + kA;  // 3 chars, 5 bytes
  struct Case {
    int n;
    int chars;
    int bytes;
  };
  const Case cases[] = {{0, 3, 5}, {1, 1, 2}, {2, 2, 3}, {3, 3, 5},
                        {9, 3, 5}, {-1, 0, 0}};
  for (const auto& c : cases) {
    int bytes = -7;
    EXPECT_EQ(MeasureChars(text.c_str(), c.n, bytes), c.chars) << c.n;
    EXPECT_EQ(bytes, c.bytes) << c.n;
  }
  int bytes = -7;
  EXPECT_EQ(MeasureChars("", 0, bytes), 0);
  EXPECT_EQ(bytes, 0);
}

TEST(CountChars, LoneLeadAtEndIsOneCharacter) {
  EXPECT_EQ(CountChars(""), 0);
  // The literal is split because "a" is a hex digit and would otherwise join the \x5C escape.
  EXPECT_EQ(CountChars("\x83\x5C" "a"), 2);
  EXPECT_EQ(CountChars("a\x83"), 2);
}

TEST(AppendRepeated, AppendsAtNulAndTerminates) {
  char buffer[16];
  // The Z fill exposes a missing terminator, since a comparison would run on into it.
  std::memset(buffer, 'Z', sizeof buffer);
  std::strcpy(buffer, "x");
  EXPECT_EQ(AppendRepeated(buffer, "\x83\x5C", 3), buffer);
  EXPECT_STREQ(buffer, "x\x83\x5C\x83\x5C\x83\x5C");
  AppendRepeated(buffer, "q", 0);
  AppendRepeated(buffer, "q", -2);
  EXPECT_STREQ(buffer, "x\x83\x5C\x83\x5C\x83\x5C");
}

}  // namespace
}  // namespace kivra
