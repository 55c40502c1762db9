// Case mapping and comparison of code page 932 text. The walk goes by
// characters so that the trail byte of a double-byte character (which may
// be 0x41-0x5A or 0x61-0x7A) is never changed.
#include "jString/sjis_case.h"

#include <algorithm>

#include "jString/jstring.h"

namespace kivra {

namespace {

enum class Fold { Upper, Lower, Search };

std::string MapCase(std::string s, Fold fold) {
  for (size_t i = 0; i < s.size();) {
    if (Cp932CharWidth(s, i) == 2) {
      // Full-width ａ-ｚ (0x8281-0x829A) to Ａ-Ｚ (0x8260-0x8279).
      const auto lead = static_cast<unsigned char>(s[i]);
      const auto trail = static_cast<unsigned char>(s[i + 1]);
      if (fold == Fold::Search && lead == 0x82 && trail >= 0x81 &&
          trail <= 0x9A) {
        s[i + 1] = static_cast<char>(trail - 0x21);
      }
      i += 2;
      continue;
    }
    const char c = s[i];
    if (fold == Fold::Lower) {
      if (c >= 'A' && c <= 'Z') s[i] = static_cast<char>(c - 'A' + 'a');
    } else if (c >= 'a' && c <= 'z') {
      s[i] = static_cast<char>(c - 'a' + 'A');
    }
    ++i;
  }
  return s;
}

}  // namespace

std::string UpperCaseCp932(const std::string& s) {
  return MapCase(s, Fold::Upper);
}

std::string LowerCaseCp932(const std::string& s) {
  return MapCase(s, Fold::Lower);
}

std::string SearchFoldCp932(const std::string& s) {
  return MapCase(s, Fold::Search);
}

int CompareCp932(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareCp932IgnoreCase(const std::string& a, const std::string& b) {
  return CompareCp932(UpperCaseCp932(a), UpperCaseCp932(b));
}

}  // namespace kivra
