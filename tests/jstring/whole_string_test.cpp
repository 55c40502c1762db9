/*
 * Checks the std::string functions that count and index by character rather than by byte in code
 * page 932 text. Positions start at 1, and CharPos returns 0 when nothing is found. Many cases use
 * characters whose trail byte equals 'A' or a backslash, which a plain byte search would wrongly
 * match.
 */
#include <gtest/gtest.h>

#include <string>

#include "jString/jstring.h"
#include "tests/jstring/cp932_literal.h"

namespace kivra {
namespace {

using testing::Sj;

TEST(CharLength, CountsCharactersNotBytes) {
  struct Case {
    std::string text;
    int length;
  };
  const Case cases[] = {
      {"", 0},
      {Sj("章") + "a", 2},
      {"ab\x83", 3},          // a lone lead byte at the end is one character
      {Sj("日本国憲法"), 5},
      {"\xB1\xB2\xB3", 3},    // half-width katakana are single bytes
      {Sj("ソ表能"), 3},       // trail bytes 0x5C
  };
  for (const auto& c : cases) EXPECT_EQ(CharLength(c.text), c.length) << c.text;
}

// Start 0 acts like 1, but a negative start gives an empty string. Start 2, count 2 skips the two
// bytes of 第 and copies the next four.
TEST(CharCopy, BoundsByCharacters) {
  const std::string text = Sj("第一章a");  // 4 characters, 7 bytes
  struct Case {
    int start;
    int count;
    std::string expected;
  };
  const Case cases[] = {
      {0, 1, Sj("第")},
      {1, 1, Sj("第")},
      {2, 2, Sj("一章")},
      {4, 1, "a"},
      {5, 1, ""},              // one past the last character
      {2, 1000, Sj("一章a")},  // count past the end gives the rest
      {-1, 1, ""},
      {1, 0, ""},
      {1, -3, ""},
      {99, 1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharCopy(text, c.start, c.count), c.expected)
        << c.start << "," << c.count;
  }
  EXPECT_EQ(CharCopy("", 1, 1), "");
}

// The pattern comes first, the text second. In ア followed by "A" (83 41 41) the match is at byte
// offset 2, which is character position 2.
TEST(CharPos, FindsOnlyAtCharacterStarts) {
  const std::string so = Sj("ソ");   // 83 5C
  const std::string a = Sj("ア");    // 83 41
  const std::string i = Sj("イ");    // 83 43
  struct Case {
    std::string pattern;
    std::string text;
    int position;
  };
  const Case cases[] = {
      {"b", "abc", 2},
      {"bc", "abcbc", 2},
      {"A", a + i, 0},                  // 'A' only as a trail byte
      {"A" + std::string("\x83"), a + i, 0},  // bytes across two characters
      {"A", a + "A", 2},
      {"\\", so, 0},                    // the trail byte of ソ is no backslash
      {"\\", so + "\\", 2},
      {"A", Sj("Ａ") + "A", 2},         // full-width and half-width differ
      {"a", "A", 0},                    // case-sensitive
      {"", "abc", 0},
      {"a", "", 0},
      {Sj("章"), Sj("第一章"), 3},
      {Sj("ソ"), Sj("アソ"), 2},
      {"abcd", "abc", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharPos(c.pattern, c.text), c.position)
        << c.pattern << " in " << c.text;
  }
}

TEST(CutAtSeparator, ConsumesFromTheFront) {
  std::string s = "ab'cd'ef";
  std::string before;
  const std::pair<std::string, std::string> steps[] = {
      {"ab", "cd'ef"}, {"cd", "ef"}, {"ef", ""}};
  for (const auto& [piece, rest] : steps) {
    // The call shortens s in place, so each step works on what the last one left. Once no
    // separator remains, the whole rest moves to before and s becomes empty.
    CutAtSeparator(s, "'", before);
    EXPECT_EQ(before, piece);
    EXPECT_EQ(s, rest);
  }

  // A separator at the very front yields an empty piece but is still consumed.
  s = "'x";
  CutAtSeparator(s, "'", before);
  EXPECT_EQ(before, "");
  EXPECT_EQ(s, "x");
}

TEST(CutAtSeparator, EdgeCases) {
  struct Case {
    std::string text;
    std::string separator;
    std::string before;
    std::string rest;
  };
  // With "\\x" appended the bytes are 83 5C 5C 78, and the cut falls on the second 5C.
  const std::string so = Sj("ソ");
  const Case cases[] = {
      {"", "'", "", ""},
      {"abc", "", "abc", ""},
      {"abc", "'", "abc", ""},                  // no separator: all of it
      {so + "\\x", "\\", so, "x"},             // not at the trail of ソ
      {so + "x", "\\", so + "x", ""},
      {"a::b::c", "::", "a", "b::c"},          // multi-byte separator skipped whole
      {Sj("第一章、第二章"), Sj("、"), Sj("第一章"), Sj("第二章")},
  };
  for (const auto& c : cases) {
    std::string s = c.text;
    // The old content must be replaced even when the text is empty.
    std::string before = "stale";
    CutAtSeparator(s, c.separator, before);
    EXPECT_EQ(before, c.before) << c.text;
    EXPECT_EQ(s, c.rest) << c.text;
  }
}

// Spaces go on the right, and longer text is cut. Width counts characters, so 章 at width 3 gets
// two spaces and takes four bytes.
TEST(CharLeftPad, ExactWidthInCharacters) {
  struct Case {
    std::string text;
    int width;
    std::string expected;
  };
  const Case cases[] = {
      {Sj("日本国"), 2, Sj("日本")},
      {"a", 2, "a "},
      {"", 1, " "},
      {Sj("章"), 3, Sj("章") + "  "},
      {"abc", 0, ""},
      {"abc", -1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharLeftPad(c.text, c.width), c.expected) << c.text << c.width;
  }
}

// Zero and negative counts both give an empty string.
TEST(RepeatString, Copies) {
  EXPECT_EQ(RepeatString(" ", 3), "   ");
  EXPECT_EQ(RepeatString(" ", -1), "");
  EXPECT_EQ(RepeatString(" ", 0), "");
  EXPECT_EQ(RepeatString("", 5), "");
  EXPECT_EQ(RepeatString(Sj("ソ"), 2), Sj("ソソ"));
}

}  // namespace
}  // namespace kivra
