// Cursor operations: each looks at the character under a position and moves
// the position past it. A lead byte followed by NUL is a character of its own,
// so no operation ever reads past the terminating NUL.
#include <cstring>

#include "jString/jstring.h"
#include "jString/sjis_case.h"

namespace kivra {

bool IsDoubleByteAt(const char* p) {
  return p[0] != '\0' && IsLeadByte(static_cast<unsigned char>(p[0])) &&
         p[1] != '\0';
}

int StepChar(const char*& p) {
  if (*p == '\0') return 0;
  const int width = IsDoubleByteAt(p) ? 2 : 1;
  p += width;
  return width;
}

int CopyChar(char*& dest, const char*& src, bool doubleByte) {
  if (*src == '\0') return 0;
  const int width = (doubleByte && IsDoubleByteAt(src)) ? 2 : 1;
  std::memcpy(dest, src, static_cast<size_t>(width));
  dest += width;
  src += width;
  return width;
}

int32_t CompareChar(const char*& a, const char*& b, bool ignoreCase,
                    bool ignoreCaseForDoubleByte) {
  // Both double-byte: compare the two-byte characters. Otherwise only the
  // first bytes are compared, so a lone lead byte can equal the lead byte of
  // a double-byte character; the positions then move by one byte.
  const bool bothDouble = IsDoubleByteAt(a) && IsDoubleByteAt(b);
  const size_t width = bothDouble ? 2 : 1;
  const bool fold = bothDouble ? (ignoreCase && ignoreCaseForDoubleByte)
                               : ignoreCase;
  const std::string left(a, width);
  const std::string right(b, width);
  const int result = fold ? CompareCp932IgnoreCase(left, right)
                          : CompareCp932(left, right);
  if (result == 0) {
    a += width;
    b += width;
  }
  return result;
}

const char* MatchAt(const char* text, const char* pattern) {
  if (*text != *pattern) return nullptr;
  const char* t = text;
  const char* p = pattern;
  bool equal = true;
  while (*t != '\0' && *p != '\0' && equal) {
    equal = CompareChar(t, p, false, false) == 0;
  }
  return (equal && *p == '\0') ? text : nullptr;
}

int MeasureChars(const char* buffer, int n, int& byteCount) {
  // n == 0 asks for the whole buffer; a negative count asks for nothing.
  const char* p = buffer;
  int chars = 0;
  if (n >= 0) {
    while ((n == 0 || chars < n) && StepChar(p) != 0) ++chars;
  }
  byteCount = static_cast<int>(p - buffer);
  return chars;
}

int CountChars(const char* buffer) {
  int chars = 0;
  while (StepChar(buffer) != 0) ++chars;
  return chars;
}

char* AppendRepeated(char* dest, const char* src, int n) {
  char* out = dest + std::strlen(dest);
  for (int i = 0; i < n; ++i) {
    const char* s = src;
    while (CopyChar(out, s, false) != 0) {
    }
  }
  *out = '\0';
  return dest;
}

}  // namespace kivra
