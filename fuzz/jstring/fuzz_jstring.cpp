// Arbitrary bytes through the Shift-JIS operations and the codec. Besides
// not crashing, the operations must agree with a plain walk over the
// characters: no cut ever falls inside a double-byte character.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "jString/codec.h"
#include "jString/jstring.h"
#include "jString/sjis_case.h"

namespace {

void Fail(int line) {
  std::fprintf(stderr, "invariant broken at line %d\n", line);
  std::abort();
}
#define Check(ok) ((ok) ? void() : Fail(__LINE__))

// Byte offsets of the character starts of the text up to its first NUL,
// plus the end.
std::vector<size_t> Boundaries(const std::string& s) {
  std::vector<size_t> starts;
  const size_t n = std::strlen(s.c_str());
  size_t i = 0;
  while (i < n) {
    starts.push_back(i);
    i += (kivra::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < n) ? 2 : 1;
  }
  starts.push_back(n);
  return starts;
}

bool ValidUtf8(const std::string& s) {
  // A converter's own output must survive the document rule's check.
  return kivra::IsStrictUtf8Document(s + "\xC3\xA9");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int a = data[0] % 40 - 3;
  const int b = data[1] % 40 - 3;
  const std::string s(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::vector<size_t> bounds = Boundaries(s);
  const int length = static_cast<int>(bounds.size()) - 1;

  Check(kivra::CharLength(s) == length);

  std::string joined;
  for (int i = 1; i <= length; ++i) joined += kivra::CharCopy(s, i, 1);
  Check(joined == s.substr(0, bounds.back()));

  const std::string piece = kivra::CharCopy(s, a, b);
  if (a >= 0 && b > 0) {
    const int first = a == 0 ? 1 : a;
    if (first <= length) {
      const int last = std::min(length, first + b - 1);
      Check(piece == s.substr(bounds[first - 1], bounds[last] - bounds[first - 1]));
    } else {
      Check(piece.empty());
    }
  } else {
    Check(piece.empty());
  }

  // Padding is exact unless the text ends in a lone lead byte, which then
  // pairs with the first blank (a property of the encoding itself).
  const std::string pad = kivra::CharLeftPad(s, a);
  const bool loneLeadTail =
      length > 0 && length <= a && bounds[length] - bounds[length - 1] == 1 &&
      kivra::IsLeadByte(static_cast<unsigned char>(s[bounds[length - 1]]));
  if (!loneLeadTail) Check(kivra::CharLength(pad) == std::max(a, 0));

  // A found pattern's bytes stand at a character start of the text.
  const int pos = kivra::CharPos(piece, s);
  if (pos > 0) {
    Check(pos <= length);
    Check(s.compare(bounds[pos - 1], piece.size(), piece) == 0);
  }

  std::string rest = s;
  std::string before;
  const std::string separator = kivra::CharCopy(s, b, 1 + a % 3);
  kivra::CutAtSeparator(rest, separator, before);
  if (before == s && rest.empty()) {
    Check(separator.empty() || kivra::CharPos(separator, s) == 0);
  } else {
    Check(before + separator + rest == s);
    Check(std::find(bounds.begin(), bounds.end(), before.size()) != bounds.end());
  }

  const std::string upper = kivra::UpperCaseCp932(s);
  Check(upper.size() == s.size());
  Check(kivra::UpperCaseCp932(kivra::LowerCaseCp932(s)) == upper);
  Check(kivra::CompareCp932IgnoreCase(s, kivra::LowerCaseCp932(s)) == 0);
  Check(kivra::SearchFoldCp932(s).size() == s.size());

  Check(kivra::RepeatString(piece, b % 4).size() ==
        std::strlen(piece.c_str()) * static_cast<size_t>(std::max(b % 4, 0)));

  const std::string utf8 = kivra::Cp932ToUtf8(s);
  Check(ValidUtf8(utf8));
  const std::string once = kivra::Utf8ToCp932(utf8);
  Check(kivra::Utf8ToCp932(kivra::Cp932ToUtf8(once)) == once);
  kivra::Utf8ToCp932(s);
  kivra::DocumentToCp932(s);
  return 0;
}
