// Which lines a pattern selects: {pattern, lines, expected line numbers}.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grep/tgrep.h"
#include "sjis_text.h"

namespace kivra::test {
namespace {

struct MatchCase {
  std::string pattern;              // code page 932
  std::vector<std::string> lines;   // code page 932, joined with CR LF
  std::vector<int32_t> expected;
};

std::vector<int32_t> MatchingLines(const std::string& pattern, const std::vector<std::string>& lines) {
  std::string doc;
  for (const auto& l : lines) doc += l + "\r\n";
  TGrep grep;
  grep.SetRegExp(pattern);
  std::vector<int32_t> hits;
  grep.OnMatch = [&](TGrep&, const RE_LineInfo_t& info) {
    EXPECT_EQ(info.Line, lines.at(info.LineNo - 1));
    hits.push_back(info.LineNo);
  };
  grep.GrepText(doc);
  return hits;
}

void RunTable(const std::vector<MatchCase>& cases) {
  for (const auto& c : cases)
    EXPECT_EQ(MatchingLines(c.pattern, c.lines), c.expected) << "pattern " << c.pattern;
}

// Texts written in UTF-8.
MatchCase U(const char* pattern, std::vector<const char*> lines, std::vector<int32_t> expected) {
  MatchCase c{Sj(pattern), {}, std::move(expected)};
  for (const char* l : lines) c.lines.push_back(Sj(l));
  return c;
}

TEST(Match, HeadingMarks) {
  RunTable({
      U("^●", {"●見出し", "本文●", "●", "○違う"}, {1, 3}),
      U("^第[0-9０-９]+章", {"第1章 総則", "第１２章", "第章", "前第1章", "第1節"}, {1, 2}),
      U("^[0-9]+\\.[0-9]+", {"1.2 節", "1x2", "12.34", "a1.2", "1."}, {1, 3}),
      U("^#+ ", {"# 題", "### 節", "#題", " # 題"}, {1, 2}),
      U("^(第|)1", {"1", "第1", "第2", "x1"}, {1, 2}),
      U("章$", {"第一章", "章の中", "章"}, {1, 3}),
      U("Chapter", {"Chapter 1", "chapter 2", "CHAPTER"}, {1}),
      U("^([Cc][Hh][Aa])", {"Cha", "cHA", "xcha"}, {1, 2}),
  });
}

TEST(Match, CharactersAreWholeDoubleByteCharacters) {
  RunTable({
      U("^.$", {"ア", "ab", "a", "", "ｱ"}, {1, 3, 5}),
      U("^..$", {"アイ", "aア", "ア", "abc"}, {1, 2}),
      U("^[^a]$", {"ア", "a", "", "ソ"}, {1, 4}),
      U("[ぁ-ん]", {"ひらがな", "カタカナ", "漢字"}, {1}),
      U("^[a-ア]+$", {"zア", "ｱ", "イ", "A"}, {1, 2}),
      U("^[０-９]+$", {"１２３", "123", "１a"}, {1}),
      U("ア*イ", {"イ", "アアイ", "ウ"}, {1, 2}),
  });
}

TEST(Match, TrailBytesThatLookLikeAscii) {
  RunTable({
      // ソ and 表 end in 0x5C, a backslash.
      {"\\\\", {Sj("ソ"), Sj("表"), "a\\b"}, {3}},
      {"\\x5C", {Sj("表示"), "\\"}, {2}},
      // 83 61 is one character; its trail is no 'a'.
      {"a", {"\x83\x61", "\x83\x61" "a"}, {2}},
      // 88 83 is one character, so the 83 41 inside it is no ア.
      {Sj("ア"), {"\x88\x83\x41", "\x83\x41\x41"}, {2}},
      {"A", {"\x83\x41", "\x83\x41\x41"}, {2}},
      {"^\\x83\\x41", {"\x83\x41"}, {}},  // two one-byte codes, not ア
      {"^\\x8341$", {"\x83\x41", "A"}, {1}},
  });
}

TEST(Match, LoneLeadBytesAndNul) {
  const std::string nulLine = std::string("a") + '\0' + "b";
  const std::string leadNul = std::string("\x83") + '\0';
  RunTable({
      {"a.b", {nulLine, "a-b"}, {2}},
      {"a[^x]b", {nulLine}, {1}},
      {"a\\0b", {nulLine}, {1}},
      {"\\x83$", {"a\x83", "\x83\x61"}, {1}},
      {"^\\x83\\0$", {leadNul}, {1}},
      {"^.\\0$", {leadNul}, {1}},
      {"^..$", {leadNul, "\x83\x01"}, {}},  // "." never takes NUL; 83 01 is one character
      {"^.$", {"\x83\x01"}, {1}},
  });
}

TEST(Match, Escapes) {
  RunTable({
      {"\\t", {"a\tb", "ab"}, {1}},
      {"\\x41", {"A", "a"}, {1}},
      {"\\101", {"A", "a"}, {1}},
      {"^\\x41424$", {"A4", "\x41\x42" "4"}, {}},  // 0x4142 is no character
      {"\\x8341", {Sj("ア"), "A"}, {1}},
      {"\\.", {"a.b", "ab"}, {1}},
      {"\\*", {"a*", "a"}, {1}},
      {"\\q", {"q", "\\q"}, {1, 2}},
      {"\\b", {"\b", "b"}, {1}},
  });
}

TEST(Match, AnchorsAndEmptyMatches) {
  RunTable({
      {"", {"", "a"}, {1, 2}},
      {"^", {"", "a"}, {1, 2}},
      {"$", {"", "a"}, {1, 2}},
      {"^$", {"", "a", ""}, {1, 3}},
      {"$^", {"", "a"}, {1}},
      {"a^b", {"ab", "a^b"}, {}},
      {"a\\^b", {"a^b"}, {1}},
      {"()", {"x"}, {1}},
      {"(|a)*b", {"b", "aab", "c"}, {1, 2}},
      {"x(a|)*$", {"xaa", "xab"}, {1}},
  });
}

TEST(Match, RepetitionAndAlternation) {
  RunTable({
      {"(a|aa)*(b|c)*x", {"aaabcx", "x", "aaby"}, {1, 2}},
      {"ab+c", {"ac", "abc", "abbbc"}, {2, 3}},
      {"^ab?c$", {"ac", "abc", "abbc"}, {1, 2}},
      {"^(ab|cd)+$", {"abcdab", "abc", ""}, {1}},
      {"a|b|c", {"xxc", "xx"}, {1}},
      {"^(a|b)*c", {"ababc", "abxc"}, {1}},
  });
}

// Nesting and length are the user's to choose; nothing may recurse per level.
TEST(Match, DeepNestingAndLongPatterns) {
  const int depth = 200000;
  const std::string nested = std::string(depth, '(') + "a" + std::string(depth, ')') + "*b";
  EXPECT_EQ(MatchingLines(nested, {"aab", "b", "a"}), (std::vector<int32_t>{1, 2}));
  std::string alternation = "^(x";
  for (int i = 0; i < 20000; ++i) alternation += "|w" + std::to_string(i);
  alternation += ")$";
  EXPECT_EQ(MatchingLines(alternation, {"w19999", "w20000", "x"}), (std::vector<int32_t>{1, 3}));
  TGrep grep;
  EXPECT_THROW(grep.SetRegExp(std::string(depth, '(')), EGrepError);
}

// Faults met while building the engine, kept so they stay fixed.
TEST(Match, FormerBugs) {
  RunTable({
      // The unanchored scan must restart on character boundaries only.
      {"\\\\x", {Sj("ソx"), "\\x"}, {2}},
      // A pattern anchored at the line start still sees every line.
      {"^a", {"b", "a", "ba", "a"}, {2, 4}},
      // A line end assertion after a match of another alternative.
      {"a$|b", {"ab", "ba", "xa"}, {1, 2, 3}},
  });
}

}  // namespace
}  // namespace kivra::test
