// Whole-string operations over std::string, built on the cursor operations.
// Like the cursor layer they see a string up to its first NUL byte.
#include <cstring>

#include "jString/jstring.h"

namespace kivra {

namespace {
// Byte length of the text the cursor layer sees.
size_t TextBytes(const std::string& s) { return std::strlen(s.c_str()); }
}  // namespace

int CharLength(const std::string& s) {
  if (s.empty()) return 0;
  return CountChars(s.c_str());
}

// Positions count characters from 1, with 0 taken as 1. A start past the end gives an empty
// string, a count past it what is left.
std::string CharCopy(const std::string& s, int start, int count) {
  if (s.empty() || start < 0 || count <= 0) return {};
  if (start == 0) start = 1;
  const char* p = s.c_str();
  int skippedBytes = 0;
  const int skip = start - 1;
  // A skip of 0 must not reach MeasureChars, which takes 0 as the whole buffer and would move p to
  // the end.
  if (skip > 0) {
    const int skipped = MeasureChars(p, skip, skippedBytes);
    if (skipped < skip) return {};
  }
  p += skippedBytes;
  if (*p == '\0') return {};
  int takenBytes = 0;
  MeasureChars(p, count, takenBytes);
  return std::string(p, static_cast<size_t>(takenBytes));
}

int CharPos(const std::string& pattern, const std::string& s) {
  if (pattern.empty() || s.empty()) return 0;
  const char* p = s.c_str();
  int position = 0;
  while (*p != '\0') {
    ++position;
    if (MatchAt(p, pattern.c_str()) != nullptr) return position;
    // Stepping by whole characters keeps a trail byte from being tried as the start of a match.
    StepChar(p);
  }
  return 0;
}

std::string CharLeftPad(const std::string& s, int width) {
  if (width <= 0) return {};
  std::string taken = CharCopy(s, 1, width);
  return taken + RepeatString(" ", width - CharLength(taken));
}

void CutAtSeparator(std::string& s, const std::string& separator,
                    std::string& before) {
  if (s.empty() || separator.empty()) {
    before = s;
    s.clear();
    return;
  }
  const char* start = s.c_str();
  const char* p = start;
  while (*p != '\0') {
    if (MatchAt(p, separator.c_str()) != nullptr) {
      const size_t at = static_cast<size_t>(p - start);
      const size_t after = at + TextBytes(separator);
      // before is filled first because the next line overwrites s: "a,b,c" cut at "," gives before
      // "a" and s "b,c".
      before = s.substr(0, at);
      s = s.substr(after);
      return;
    }
    StepChar(p);
  }
  before = s;
  s.clear();
}

std::string RepeatString(const std::string& s, int n) {
  if (s.empty() || n <= 0) return {};
  // The extra byte holds the NUL that AppendRepeated writes, and the zero fill makes it append
  // from the front. "ab" three times takes 7 bytes, trimmed to 6 below.
  std::string buffer(TextBytes(s) * static_cast<size_t>(n) + 1, '\0');
  AppendRepeated(buffer.data(), s.c_str(), n);
  buffer.resize(TextBytes(buffer));
  return buffer;
}

}  // namespace kivra
