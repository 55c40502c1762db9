// Which message each malformed pattern earns, and that well-formed corner
// cases are accepted. Messages are compared with texts written here in
// UTF-8, independently of the engine's own table.
#include <gtest/gtest.h>

#include <string>

#include "grep/tgrep.h"
#include "sjis_text.h"

namespace kivra::test {
namespace {

struct ErrorCase {
  std::string pattern;
  const char* message;  // UTF-8
};

const char* const kLoneLead = "不正な２バイト文字コードです。";
const char* const kBackslash = "\"\\\"の次には文字が必要です。";
const char* const kHex = "不正な１６進数コード表記です。";
const char* const kOctal = "不正な８進数コード表記です。";
const char* const kBracket = "右ブラケット\"]\"が必要です";
const char* const kRange = "不正なキャラクタ範囲です";
const char* const kClass = "不正なキャラクタクラス指定です。";
const char* const kParen = "右(閉じ)括弧が必要です";
const char* const kItem = "普通の文字、または左括弧\"(\"が必要です";
const char* const kExtra = "正規表現に余分な文字があります";

std::string Rejection(const std::string& pattern) {
  try {
    TGrep grep;
    grep.SetRegExp(pattern);
  } catch (const EGrepError& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(ParseErrors, EachMalformedPatternGetsItsMessage) {
  const ErrorCase cases[] = {
      {"\x83", kLoneLead},
      {"a\x95", kLoneLead},
      {"[a\x83", kLoneLead},
      {std::string("\x83") + '\0' + "a", kLoneLead},  // NUL is no trail byte
      {"\\\x83", kLoneLead},
      {"\\", kBackslash},
      {"ab\\", kBackslash},
      {"[a\\", kBackslash},
      {"\\x", kHex},
      {"\\xg", kHex},
      {"[\\x]", kHex},
      {"\\777777", kOctal},
      {"\\200000", kOctal},
      {"[", kBracket},
      {"[a", kBracket},
      {"[a-", kBracket},
      {"[^", kBracket},
      {"[\\]", kBracket},
      {"[b-a]", kRange},
      {"[\\x8341-\\x41]", kRange},
      {"[a--]", kRange},
      {"[]", kClass},
      {"[^]", kClass},
      {"[]a]", kClass},
      {"(a", kParen},
      {"((a)", kParen},
      {"(", kParen},
      {"*a", kItem},
      {"a**", kItem},
      {"a*+", kItem},
      {"a]", kItem},
      {"]", kItem},
      {"(*a)", kItem},
      {"a|*", kItem},
      {"^*", kItem},
      {"a$?", kItem},
      {"a)", kExtra},
      {")", kExtra},
      {"(a))", kExtra},
      // The first fault met decides.
      {"(a]", kItem},
      {"a)(", kExtra},
      {"[b-a", kRange},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Rejection(c.pattern), Sj(c.message)) << "pattern " << c.pattern;
}

TEST(ParseErrors, CornerCasesThatAreAccepted) {
  const std::string accepted[] = {
      "", "()", "()*", "(|)", "a|", "|a", "[-a]", "[a-]", "[^-]", "[a-c-e]", "\\777",
      "\\177777", "\\x41424", "[\\]]", "\\]", "\\*", "a{2}", "\\q", "\x83\x5C*",
      Sj("^第[0-9０-９]+章"), Sj("[ア-ン]+"), "(^a)*", "$^", "\\x8100",
  };
  for (const auto& p : accepted) EXPECT_EQ(Rejection(p), "(accepted)") << "pattern " << p;
}

TEST(ParseErrors, RejectedPatternKeepsThePreviousOne) {
  TGrep grep;
  grep.SetRegExp("b");
  EXPECT_THROW(grep.SetRegExp("(b"), EGrepError);
  EXPECT_EQ(grep.RegExp(), "b");
  std::vector<int32_t> hits;
  grep.OnMatch = [&](TGrep&, const RE_LineInfo_t& i) { hits.push_back(i.LineNo); };
  grep.GrepText("a\nb\n");
  EXPECT_EQ(hits, std::vector<int32_t>{2});
}

TEST(ParseErrors, SetRejectsAtTheFirstBadPattern) {
  try {
    TGrepSet set({"a", "[]", "("});
    FAIL() << "accepted";
  } catch (const EGrepError& e) {
    EXPECT_EQ(std::string(e.what()), Sj(kClass));
  }
  EXPECT_THROW(TGrepSet(std::vector<std::string>(33, "a")), std::invalid_argument);
}

}  // namespace
}  // namespace kivra::test

namespace kivra::test {
namespace {

// The error says which pattern of a set, which fault and where the parser
// noticed it, in bytes of the pattern (a double-byte character counts two).
TEST(ParseErrors, ErrorCarriesPatternCodeAndOffset) {
  struct Case {
    std::vector<std::string> patterns;
    int index;
    GrepErrorCode code;
    size_t offset;
  } cases[] = {
      {{"a)b"}, 0, GrepErrorCode::kExtraCharacters, 1},
      {{"^a", "ok", "[b-a]"}, 2, GrepErrorCode::kBadRange, 4},
      {{"x", Sj("第)章")}, 1, GrepErrorCode::kExtraCharacters, 2},
      {{"a", "(b"}, 1, GrepErrorCode::kMissingParen, 2},  // missing at the end
      {{"\x83"}, 0, GrepErrorCode::kBadDoubleByte, 0},
      {{"ab*+"}, 0, GrepErrorCode::kNeedItem, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patterns.back());
    try {
      TGrepSet set(c.patterns);
      ADD_FAILURE() << "accepted";
    } catch (const EGrepError& e) {
      ASSERT_TRUE(e.place());
      EXPECT_EQ(e.place()->patternIndex, c.index);
      EXPECT_EQ(e.place()->pattern, c.patterns[static_cast<size_t>(c.index)]);
      EXPECT_EQ(e.place()->code, c.code);
      EXPECT_EQ(e.place()->offset, c.offset);
      EXPECT_EQ(std::string(e.what()), GrepErrorMessage(c.code));  // the text is as ever
    }
  }
  // A message built on one later says nothing of a place.
  EXPECT_FALSE(EGrepError("text").place());
}

}  // namespace
}  // namespace kivra::test
