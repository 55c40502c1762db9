/*
 * Converts between UTF-8 and CP932 by cutting one character off the input, passing it to
 * ConvertWhole and appending either its output or a replacement. A bad character therefore costs a
 * mark and not the rest of the text. The UTF-8 check shares the sequence decoder but does without
 * iconv. ConvertWhole keeps two descriptors for the whole process and shares them without a lock,
 * so conversions must not run on two threads at once.
 */
#include "codec_reference.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "jString/codec.h"
#include "jString/jstring.h"

namespace kivra::reference {

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at s[i] and its code point, or 0.
size_t Utf8Sequence(std::string_view s, size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  size_t len = 0;
  // 80 to C1 and F5 to FF match no branch and keep len 0, which refuses them below.
  if (b0 < 0x80) len = 1;
  else if (b0 >= 0xC2 && b0 <= 0xDF) len = 2;
  else if (b0 >= 0xE0 && b0 <= 0xEF) len = 3;
  else if (b0 >= 0xF0 && b0 <= 0xF4) len = 4;
  if (len == 0 || i + len > s.size()) return 0;
  const unsigned char leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  cp = b0 & leadMask[len];
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (b < 0x80 || b > 0xBF) return 0;
    cp = cp << 6 | (b & 0x3F);
  }
  // E0 80 80 passes the loop with cp 0, below the 0x800 that three bytes must reach, so it is
  // refused here; ED A0 80 gives 0xD800, a surrogate.
  const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < shortest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Writes three bytes at most, so cp must be below 0x10000; Utf8ToCp932 tests that before it calls.
std::string ToUtf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

char32_t JisVariantToCp932(char32_t cp) {
  switch (cp) {
    case 0x301C: return 0xFF5E;
    case 0x2016: return 0x2225;
    case 0x2212: return 0xFF0D;
    case 0x00A2: return 0xFFE0;
    case 0x00A3: return 0xFFE1;
    case 0x00AC: return 0xFFE2;
    case 0x2014: return 0x2015;
    default: return cp;
  }
}

enum class Direction { kToCp932, kToUtf8 };

// iconv on exactly these bytes: true with the output when they convert as a
// whole; incomplete tells a cut-off multibyte character from a refused one.
bool ConvertWhole(Direction direction, const std::string& in, std::string& out,
                  bool* incomplete = nullptr) {
  static const iconv_t toCp932 = iconv_open("CP932", "UTF-8");
  static const iconv_t toUtf8 = iconv_open("UTF-8", "CP932");
  const iconv_t cd = direction == Direction::kToCp932 ? toCp932 : toUtf8;
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char buffer[16];
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = buffer;
  size_t dstLeft = sizeof buffer;
  const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  // The reset below is another iconv call and may change errno, so the value is saved first.
  const int error = errno;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  if (incomplete) *incomplete = rc == static_cast<size_t>(-1) && error == EINVAL;
  if (rc == static_cast<size_t>(-1) || srcLeft != 0) return false;
  out.assign(buffer, static_cast<size_t>(dst - buffer));
  return true;
}

bool IsTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const size_t len = Utf8Sequence(utf8, i, cp);
    // A broken sequence moves on by one byte only, so a final E7 AC is tried twice and gives two
    // marks.
    i += len == 0 ? 1 : len;
    std::string cp932;
    // Nothing outside the BMP has a CP932 form.
    if (len != 0 && cp < 0x10000 &&
        ConvertWhole(Direction::kToCp932, ToUtf8(JisVariantToCp932(cp)), cp932) &&
        !cp932.empty()) {
      out += cp932;
    } else {
      out += kNoCp932Mark;
    }
  }
  return out;
}

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  for (size_t i = 0; i < cp932.size();) {
    std::string utf8;
    bool incomplete = false;
    if (ConvertWhole(Direction::kToUtf8, std::string(1, cp932[i]), utf8, &incomplete)) {
      out += utf8;
      i += 1;
      continue;
    }
    const bool hasNext = i + 1 < cp932.size();
    if (incomplete && hasNext &&
        ConvertWhole(Direction::kToUtf8, std::string(cp932.substr(i, 2)), utf8)) {
      out += utf8;
      i += 2;
      continue;
    }
    // One U+FFFD per bad character: a lead byte takes a trail byte along.
    const bool pair = IsLeadByte(static_cast<unsigned char>(cp932[i])) && hasNext &&
                      IsTrail(static_cast<unsigned char>(cp932[i + 1]));
    // 85 40 gives one U+FFFD and moves two bytes. 81 0A also gives one but moves a single byte,
    // since 0A is no trail, and so the line end survives.
    out += kFffd;
    i += pair ? 2 : 1;
  }
  return out;
}

// One broken sequence anywhere refuses the text, unless a BOM has already decided. Pure ASCII is
// refused too, as nonAscii is never set.
bool LooksLikeUtf8Document(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return true;
  bool nonAscii = false;
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    const size_t len = Utf8Sequence(bytes, i, cp);
    if (len == 0) return false;
    nonAscii = nonAscii || cp >= 0x80;
    i += len;
  }
  return nonAscii;
}

}  // namespace kivra::reference
