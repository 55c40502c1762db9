#include <gtest/gtest.h>

#include <string>

#include "jString/sjis_case.h"
#include "tests/jstring/cp932_literal.h"

namespace kivra {
namespace {

using testing::Sj;

TEST(CaseMapping, AsciiLettersOnlyAndDoubleByteKeptWhole) {
  struct Case {
    std::string text;
    std::string upper;
    std::string lower;
    std::string search;
  };
  const Case cases[] = {
      {"Chapter 1", "CHAPTER 1", "chapter 1", "CHAPTER 1"},
      // ア = 83 41 and ビ = 83 72: their trail bytes look like A and r.
      {Sj("アビ") + "x", Sj("アビ") + "X", Sj("アビ") + "x", Sj("アビ") + "X"},
      {"\x83", "\x83", "\x83", "\x83"},                  // lone lead
      {"\x83" "a", "\x83" "a", "\x83" "a", "\x83" "a"},  // a is its trail
      {"\xB1z", "\xB1Z", "\xB1z", "\xB1Z"},              // half-width kana
      {Sj("ａｚＡ"), Sj("ａｚＡ"), Sj("ａｚＡ"), Sj("ＡＺＡ")},
      {Sj("第a章"), Sj("第A章"), Sj("第a章"), Sj("第A章")},
      {std::string("a\0b", 3), std::string("A\0B", 3), std::string("a\0b", 3),
       std::string("A\0B", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpperCaseCp932(c.text), c.upper) << c.text;
    EXPECT_EQ(LowerCaseCp932(c.text), c.lower) << c.text;
    EXPECT_EQ(SearchFoldCp932(c.text), c.search) << c.text;
  }
}

TEST(SearchFold, FullWidthRangeEnds) {
  // ａ 0x8281 and ｚ 0x829A fold; the bytes around them do not.
  EXPECT_EQ(SearchFoldCp932("\x82\x81\x82\x9A"), "\x82\x60\x82\x79");
  EXPECT_EQ(SearchFoldCp932("\x82\x80\x82\x9B"), "\x82\x80\x82\x9B");
  EXPECT_EQ(SearchFoldCp932("\x81\x81"), "\x81\x81");
}

TEST(Compare, ByteWiseWithOptionalAsciiFold) {
  struct Case {
    std::string a;
    std::string b;
    int exact;
    int folded;
  };
  const Case cases[] = {
      {"abc", "abc", 0, 0},
      {"abc", "ABC", 1, 0},
      {"ab", "abc", -1, -1},
      {"b", "a", 1, 1},
      {"\x83\x41", "A", 1, 1},             // unsigned bytes
      {Sj("ア"), "\x83" "a", -1, -1},      // trail bytes are not folded
      {Sj("ａ"), Sj("Ａ"), 1, 1},          // full-width letters are not folded
  };
  for (const auto& c : cases) {
    const int e = CompareCp932(c.a, c.b);
    const int f = CompareCp932IgnoreCase(c.a, c.b);
    EXPECT_EQ((e > 0) - (e < 0), c.exact) << c.a << " " << c.b;
    EXPECT_EQ((f > 0) - (f < 0), c.folded) << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace kivra
