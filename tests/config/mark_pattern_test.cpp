#include <gtest/gtest.h>

#include <string>

#include "config/styles.h"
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

}  // namespace
}  // namespace kivra
