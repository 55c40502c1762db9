// Mark line → pattern. A quoted text ('...') matches in either letter case;
// a backslash right before a quote makes it an ordinary quote. The walk is
// by characters, so the trail byte 0x5C of a character such as ソ is never
// taken for that backslash. Like the string functions of jString, the search
// for quotes sees the mark up to its first NUL byte; the bytes after it are
// kept as they are.
//
// One pass over the mark and one over a quoted text, each character looked
// at once: a quoted text of hundreds of thousands of characters converts in
// linear time (cutting the rest off after every quote, or copying the i-th
// character by counting from the start, would be quadratic).
#include <string_view>

#include "config/messages.h"
#include "config/styles.h"
#include "jString/jstring.h"
#include "jString/sjis_case.h"

namespace kivra {

namespace {

constexpr char kQuote = '\'';
constexpr char kBackslash = '\\';

// The width of the character at `pos` as the cursor layer sees it: a lead
// byte followed by a byte other than NUL makes two; 0 at a NUL or the end.
size_t CharWidthAt(std::string_view s, size_t pos) {
  if (pos >= s.size() || s[pos] == '\0') return 0;
  return Cp932CharWidth(s, pos);
}

// The position of the first quote character at or after `pos` (a character
// boundary), or npos when none comes before a NUL or the end.
size_t FindQuote(std::string_view s, size_t pos) {
  for (size_t w; (w = CharWidthAt(s, pos)) != 0; pos += w)
    if (w == 1 && s[pos] == kQuote) return pos;
  return std::string_view::npos;
}

// The start of the last character of `text` (no NUL inside), and of the one
// before it (npos when there is none).
void LastTwoCharacters(std::string_view text, size_t& last, size_t& beforeLast) {
  last = beforeLast = std::string_view::npos;
  for (size_t pos = 0, w; (w = CharWidthAt(text, pos)) != 0; pos += w) {
    beforeLast = last;
    last = pos;
  }
}

}  // namespace

std::string MarkToPattern(const std::string& mark, IUserMessages& messages) {
  const std::string_view m = mark;
  std::string out;
  size_t pos = 0;  // start of the part not yet converted
  for (size_t quote; (quote = FindQuote(m, pos)) != std::string_view::npos;) {
    const std::string_view head = m.substr(pos, quote - pos);
    pos = quote + 1;
    // One backslash character (not two) right before the quote: an
    // ordinary quote, and the search goes on.
    size_t last = 0, beforeLast = 0;
    LastTwoCharacters(head, last, beforeLast);
    const auto isBackslash = [&](size_t at) {
      return at != std::string_view::npos && CharWidthAt(head, at) == 1 && head[at] == kBackslash;
    };
    if (isBackslash(last) && !isBackslash(beforeLast)) {
      out.append(head.substr(0, last));
      out += kQuote;
      continue;
    }
    out.append(head);
    const size_t closing = FindQuote(m, pos);
    if (closing == std::string_view::npos) {
      messages.ShowMessage(MessageWith(Msg::kUnpairedQuote, {mark.substr(pos)}), Topmost::Suspend);
      return {};
    }
    out += CaseInsensitiveLiteral(mark.substr(pos, closing - pos));
    pos = closing + 1;
  }
  out.append(m.substr(pos));
  return out;
}

std::string CaseInsensitiveLiteral(const std::string& text) {
  const std::string upper = UpperCaseCp932(text);
  const std::string lower = LowerCaseCp932(text);
  std::string out = "(";
  // Characters are counted in the text and taken from its two case forms
  // side by side, each walked by its own character boundaries.
  size_t t = 0, u = 0, l = 0;
  for (size_t w; (w = CharWidthAt(text, t)) != 0; t += w) {
    const size_t uw = CharWidthAt(upper, u), lw = CharWidthAt(lower, l);
    const std::string_view uc = std::string_view(upper).substr(u, uw);
    const std::string_view lc = std::string_view(lower).substr(l, lw);
    u += uw;
    l += lw;
    if (uc != lc) {
      out += '[';
      out.append(uc);
      out.append(lc);
      out += ']';
    } else {
      out.append(uc);
    }
  }
  return out + ")";
}

}  // namespace kivra
