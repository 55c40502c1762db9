// Shift-JIS (code page 932) string operations that count, cut and search by
// characters, so that a double-byte character is never split and a search
// never matches at its trail byte.
//
// Two layers: cursor operations over a NUL-terminated buffer through a
// position that they move, and whole-string operations over std::string bytes
// built on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kivra {

// Lead bytes of code page 932: 0x81-0x9F and 0xE0-0xFC.
constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The one walk over the characters of a byte string: the width (1 or 2) of
// the character that begins at byte i of s. A lead byte followed by a byte
// that is not NUL is a double-byte character; a lead byte at the end or
// before a NUL is a character of its own.
constexpr size_t Cp932CharWidth(std::string_view s, size_t i) {
  return IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() && s[i + 1] != '\0' ? 2 : 1;
}

// The last character boundary at or before byte `limit` of s (s.size() when
// s is shorter), walked from the start, which is the only place a boundary
// is known.
constexpr size_t CharBoundaryAtOrBefore(std::string_view s, size_t limit) {
  if (limit >= s.size()) return s.size();
  size_t at = 0;
  for (size_t next; (next = at + Cp932CharWidth(s, at)) <= limit;) at = next;
  return at;
}

// ---- cursor operations (positions point into NUL-terminated buffers) ----
// MeasureChars: n == 0 takes the whole buffer, a negative n takes nothing.
bool IsDoubleByteAt(const char* p);
int StepChar(const char*& p);
int CopyChar(char*& dest, const char*& src, bool doubleByte);
int32_t CompareChar(const char*& a, const char*& b, bool ignoreCase,
                    bool ignoreCaseForDoubleByte);
const char* MatchAt(const char* text, const char* pattern);
int MeasureChars(const char* buffer, int n, int& byteCount);
int CountChars(const char* buffer);
char* AppendRepeated(char* dest, const char* src, int n);

// ---- whole-string operations ----
// Like the cursor layer they see a string up to its first NUL byte; the
// case functions of sjis_case.h, in contrast, map every byte of it.
int CharLength(const std::string& s);
std::string CharCopy(const std::string& s, int start, int count);
int CharPos(const std::string& pattern, const std::string& s);
std::string CharLeftPad(const std::string& s, int width);
// Cuts s at the first separator: `before` gets the part in front of it and s
// keeps the part after it.
void CutAtSeparator(std::string& s, const std::string& separator,
                    std::string& before);
std::string RepeatString(const std::string& s, int n);

}  // namespace kivra
