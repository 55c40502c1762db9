// Mark line → pattern. A quoted text ('...') matches in either letter case;
// a backslash right before a quote makes it an ordinary quote. The walk is
// by characters (CharPos, CutAtSeparator, CharCopy), so the trail byte 0x5C
// of a character such as ソ is never taken for that backslash.
#include "jString/codec.h"
#include "jString/jstring.h"
#include "jString/sjis_case.h"
#include "config/styles.h"

namespace kivra {

namespace {

const std::string kQuote = "'";
const std::string kBackslash = "\\";

// True when text ends with one backslash character, not with two.
bool EndsWithSingleBackslash(const std::string& text) {
  const int n = CharLength(text);
  if (n == 0 || CharCopy(text, n, 1) != kBackslash) return false;
  return n == 1 || CharCopy(text, n - 1, 1) != kBackslash;
}

std::string UnpairedQuoteMessage(const std::string& rest) {
  return rest + Utf8ToCp932(" 'の使い方が違っています。") + "\r\n" +
         Utf8ToCp932("通常の'の場合，'の前に\\をつけてください。");
}

}  // namespace

std::string MarkToPattern(const std::string& mark, IUserMessages& messages) {
  std::string out;
  std::string rest = mark;
  while (CharPos(kQuote, rest) > 0) {
    std::string head;
    CutAtSeparator(rest, kQuote, head);
    if (EndsWithSingleBackslash(head)) {
      out += CharCopy(head, 1, CharLength(head) - 1) + kQuote;
      continue;
    }
    out += head;
    if (CharPos(kQuote, rest) == 0) {
      messages.ShowMessage(UnpairedQuoteMessage(rest), Topmost::Suspend);
      return {};
    }
    std::string literal;
    CutAtSeparator(rest, kQuote, literal);
    out += CaseInsensitiveLiteral(literal);
  }
  return out + rest;
}

std::string CaseInsensitiveLiteral(const std::string& text) {
  const std::string upper = UpperCaseCp932(text);
  const std::string lower = LowerCaseCp932(text);
  std::string out = "(";
  const int n = CharLength(text);
  for (int i = 1; i <= n; ++i) {
    const std::string u = CharCopy(upper, i, 1);
    const std::string l = CharCopy(lower, i, 1);
    out += (u != l) ? "[" + u + l + "]" : u;
  }
  return out + ")";
}

}  // namespace kivra
