// The two integer readers of the system file: the forgiving one of the style
// settings, which takes the leading number of a text, and the strict one of
// the wait time, which takes a whole line or nothing.
#include <cstdint>
#include <limits>
#include <string_view>

#include "config/sys_integer.h"

namespace kivra {

namespace {

constexpr size_t kLenientLimit = 255;  // bytes of a setting looked at
constexpr int64_t kMagnitudeCap = int64_t{1} << 32;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct ParsedNumber {
  bool negative = false;
  bool anyDigit = false;
  bool tooLarge = false;
  int64_t magnitude = 0;  // capped, so it never overflows
  size_t end = 0;         // index of the first byte not taken
};

// Blanks, an optional sign, then decimal digits or '$' and hex digits.
ParsedNumber ParseLeadingNumber(std::string_view text) {
  ParsedNumber n;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    n.negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  for (; i < text.size(); ++i) {
    const int d = HexValue(text[i]);
    if (d < 0 || d >= base) break;
    n.anyDigit = true;
    n.magnitude = n.magnitude * base + d;
    if (n.magnitude > kMagnitudeCap) {
      n.magnitude = kMagnitudeCap;
      n.tooLarge = true;
    }
  }
  n.end = i;
  return n;
}

int32_t Saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max())
    return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min())
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

int32_t LenientInteger(std::string_view text) {
  text = text.substr(0, kLenientLimit);
  const ParsedNumber n = ParseLeadingNumber(text);
  if (!n.anyDigit) return 0;
  // The sign holds only for a text that is the number and nothing else.
  const bool negative = n.negative && n.end == text.size();
  // Numbers beyond the 32-bit range stop at its ends.
  return Saturate(negative ? -n.magnitude : n.magnitude);
}

bool StrictInteger(std::string_view text, int32_t& value) {
  const ParsedNumber n = ParseLeadingNumber(text);
  if (!n.anyDigit || n.end != text.size() || n.tooLarge) return false;
  const int64_t v = n.negative ? -n.magnitude : n.magnitude;
  if (v < std::numeric_limits<int32_t>::min() ||
      v > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace kivra
