#include <gtest/gtest.h>

#include <random>
#include <string>

#include "config/styles.h"
#include "jString/jstring.h"
#include "jString/sjis_case.h"
#include "tests/config/sys_fixture.h"

namespace kivra {
namespace {

using testing::RecordingMessages;
using testing::Sj;

TEST(MarkToPattern, Conversions) {
  struct Case {
    std::string mark;
    std::string pattern;
  };
  const Case cases[] = {
      {Sj("^●"), Sj("^●")},
      {"^'chapter'", "^([Cc][Hh][Aa][Pp][Tt][Ee][Rr])"},
      {Sj("^第'a'章"), Sj("^第([Aa])章")},
      {Sj("^■'1.2'"), Sj("^■(1.2)")},
      {"^It\\'s", "^It's"},
      {"^\\\\'ab'", "^\\\\([Aa][Bb])"},
      {"^''", "^()"},
      {"", ""},
      {"a'b'c'd'e", "a([Bb])c([Dd])e"},
      {"\\'", "'"},
      {"x\\'y\\'z", "x'y'z"},
      {"\\'a'B'", "'a([Bb])"},
      {"'a\\'", "([Aa]\\)"},  // no escape inside a quoted text
      // ソ ends in the byte 0x5C: no escaped quote, the quote opens a text.
      {Sj("ソ'ab'"), Sj("ソ([Aa][Bb])")},
      {Sj("^表'x'"), Sj("^表([Xx])")},
      {Sj("'ア'"), Sj("(ア)")},  // trail byte 0x41 is no letter
  };
  for (const auto& c : cases) {
    RecordingMessages messages;
    EXPECT_EQ(MarkToPattern(c.mark, messages), c.pattern) << c.mark;
    EXPECT_TRUE(messages.shown.empty()) << c.mark;
  }
}

TEST(MarkToPattern, UnpairedQuoteIsReportedAndGivesNoPattern) {
  struct Case {
    std::string mark;
    std::string rest;  // the text after the unpaired quote
  };
  const Case cases[] = {
      {"^'abc", "abc"},
      {"'a'b'cd", "cd"},
      {"'", ""},
      {Sj("^ソ'見出し"), Sj("見出し")},
      {"\\\\'x", "x"},  // two backslashes: the quote is not escaped
  };
  for (const auto& c : cases) {
    RecordingMessages messages;
    EXPECT_EQ(MarkToPattern(c.mark, messages), "") << c.mark;
    ASSERT_EQ(messages.shown.size(), 1u) << c.mark;
    EXPECT_EQ(messages.shown[0].text,
              c.rest + Sj(" 'の使い方が違っています。") + "\r\n" +
                  Sj("通常の'の場合，'の前に\\をつけてください。"));
    EXPECT_EQ(messages.shown[0].mode, Topmost::Suspend);
  }
}

TEST(CaseInsensitiveLiteral, LettersBecomeSets) {
  struct Case {
    std::string text;
    std::string group;
  };
  const Case cases[] = {
      {"", "()"},
      {"aB1", "([Aa][Bb]1)"},
      {"x.y", "([Xx].[Yy])"},
      {Sj("第a章"), Sj("(第[Aa]章)")},
      {Sj("ａ"), Sj("(ａ)")},          // full-width letters have no case here
      {Sj("ビz"), Sj("(ビ[Zz])")},      // ビ = 83 72, trail looks like r
      {"\xB1" "c", "(\xB1[Cc])"},       // half-width katakana
  };
  for (const auto& c : cases) EXPECT_EQ(CaseInsensitiveLiteral(c.text), c.group) << c.text;
}


// The conversion written the plain way, by cutting the rest at every quote
// and copying characters by their number (quadratic, kept here as the
// reference the linear walk must agree with).
std::string ReferenceLiteral(const std::string& text) {
  const std::string upper = UpperCaseCp932(text), lower = LowerCaseCp932(text);
  std::string out = "(";
  for (int i = 1; i <= CharLength(text); ++i) {
    const std::string u = CharCopy(upper, i, 1), l = CharCopy(lower, i, 1);
    out += (u != l) ? "[" + u + l + "]" : u;
  }
  return out + ")";
}

std::string ReferenceMark(const std::string& mark, bool& unpaired, std::string& messageRest) {
  const std::string quote = "'", backslash = "\\";
  std::string out, rest = mark;
  unpaired = false;
  while (CharPos(quote, rest) > 0) {
    std::string head;
    CutAtSeparator(rest, quote, head);
    const int n = CharLength(head);
    if (n > 0 && CharCopy(head, n, 1) == backslash && (n == 1 || CharCopy(head, n - 1, 1) != backslash)) {
      out += CharCopy(head, 1, n - 1) + quote;
      continue;
    }
    out += head;
    if (CharPos(quote, rest) == 0) {
      unpaired = true;
      messageRest = rest;
      return {};
    }
    std::string literal;
    CutAtSeparator(rest, quote, literal);
    out += ReferenceLiteral(literal);
  }
  return out + rest;
}

// Random marks over the bytes that matter: quotes, backslashes, letters of
// both cases, lead bytes (whose trail may be a backslash, a quote or a NUL),
// half-width kana and NUL bytes.
TEST(MarkToPattern, AgreesWithTheReferenceOnRandomMarks) {
  const unsigned char alphabet[] = {'\'', '\\', 'a', 'Z', 'q', '1', '.', 0x83, 0x5C, 0x82, 0x60,
                                    0x81, 0x27, 0xE0, 0x00, 0xB1, 0xFC, 0x9F, 0x41, 0x61};
  std::mt19937 rng(932);
  for (int round = 0; round < 20000; ++round) {
    std::string mark;
    const int length = static_cast<int>(rng() % 24);
    for (int i = 0; i < length; ++i)
      mark += static_cast<char>(alphabet[rng() % sizeof alphabet]);
    bool unpaired = false;
    std::string rest;
    const std::string expected = ReferenceMark(mark, unpaired, rest);
    RecordingMessages messages;
    ASSERT_EQ(MarkToPattern(mark, messages), expected) << ::testing::PrintToString(mark);
    ASSERT_EQ(messages.shown.size(), unpaired ? 1u : 0u) << ::testing::PrintToString(mark);
    if (unpaired) {
      ASSERT_EQ(messages.shown[0].text.substr(0, rest.size()), rest);
    }
    ASSERT_EQ(CaseInsensitiveLiteral(mark), ReferenceLiteral(mark)) << ::testing::PrintToString(mark);
  }
}

// A long quoted search text: the output is the reference's, built here
// directly (each letter a set, other characters as they are).
TEST(MarkToPattern, LongQuotedTextConvertsWhole) {
  std::string text, expected = "^(";
  for (int i = 0; i < 200000; ++i) {
    if (i % 3 == 0) {
      text += 'k';
      expected += "[Kk]";
    } else {
      text += Sj("見");
      expected += Sj("見");
    }
  }
  RecordingMessages messages;
  EXPECT_EQ(MarkToPattern("^'" + text + "'", messages), expected + ")");
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace kivra
