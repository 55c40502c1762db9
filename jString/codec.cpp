// CP932 ⇄ UTF-8 through glibc's iconv. UTF-8 is decoded here first, so that
// invalid bytes and the JIS variants are dealt with before iconv sees the
// text; iconv's own failures are then mended one character at a time and
// the conversion goes on, so no input loses the text after a bad spot.
#include "jString/codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "jString/jstring.h"

namespace kivra {

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";  // U+FFFD
// A code point that never has a CP932 form; it stands for an invalid UTF-8
// byte on the way to iconv, which then reports it like any unmappable one.
constexpr char32_t kUnmappable = 0xFFFF;

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when the byte
// there begins no valid sequence (overlong forms and surrogates included).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t len;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2; cp = b0 & 0x1F; min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3; cp = b0 & 0x0F; min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4; cp = b0 & 0x07; min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The characters Linux text spells in their JIS form, and CP932 in its own.
char32_t ToCp932Variant(char32_t cp) {
  switch (cp) {
    case 0x301C: return 0xFF5E;  // WAVE DASH → FULLWIDTH TILDE
    case 0x2016: return 0x2225;  // DOUBLE VERTICAL LINE → PARALLEL TO
    case 0x2212: return 0xFF0D;  // MINUS SIGN → FULLWIDTH HYPHEN-MINUS
    case 0x00A2: return 0xFFE0;  // CENT SIGN
    case 0x00A3: return 0xFFE1;  // POUND SIGN
    case 0x00AC: return 0xFFE2;  // NOT SIGN
    case 0x2014: return 0x2015;  // EM DASH → HORIZONTAL BAR
    default: return cp;
  }
}

bool IsCp932Trail(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts in as far as it can and appends the result to out. Returns the
  // number of input bytes consumed; less than in.size() means the byte
  // there could not be converted.
  size_t Convert(std::string_view in, std::string& out) {
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[4096];
    while (srcLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (r == static_cast<size_t>(-1) && errno != E2BIG) break;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return in.size() - srcLeft;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
  // Pass 1: valid UTF-8 with the variants mapped; invalid bytes become
  // kUnmappable. Pass 2: iconv, with kNoCp932Mark for each refused character.
  std::string clean;
  clean.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const size_t len = DecodeUtf8(utf8, i, cp);
    if (len == 0) {
      AppendUtf8(clean, kUnmappable);
      ++i;
    } else {
      AppendUtf8(clean, ToCp932Variant(cp));
      i += len;
    }
  }

  std::string out;
  out.reserve(clean.size());
  // One converter per thread and direction, reset after every use.
  thread_local Iconv cd("CP932", "UTF-8");
  std::string_view rest(clean);
  while (!rest.empty()) {
    const size_t done = cd.ok() ? cd.Convert(rest, out) : 0;
    rest.remove_prefix(done);
    if (rest.empty()) break;
    // rest is valid UTF-8, so the refused character's length is known.
    char32_t cp = 0;
    const size_t len = DecodeUtf8(rest, 0, cp);
    if (cp < 0x80 && len == 1) {
      out += rest[0];  // only reached when iconv is unavailable
    } else {
      out += kNoCp932Mark;
    }
    rest.remove_prefix(len == 0 ? 1 : len);
  }
  return out;
}

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  thread_local Iconv cd("UTF-8", "CP932");
  std::string_view rest(cp932);
  while (!rest.empty()) {
    const size_t done = cd.ok() ? cd.Convert(rest, out) : 0;
    rest.remove_prefix(done);
    if (rest.empty()) break;
    const auto b = static_cast<unsigned char>(rest[0]);
    if (b < 0x80 && !cd.ok()) {
      out += rest[0];
      rest.remove_prefix(1);
      continue;
    }
    // A lead byte with a proper trail byte is one unknown character; any
    // other bad byte goes alone, so a line end after it survives.
    const bool pair = IsLeadByte(b) && rest.size() >= 2 &&
                      IsCp932Trail(static_cast<unsigned char>(rest[1]));
    out += kReplacementUtf8;
    rest.remove_prefix(pair ? 2 : 1);
  }
  return out;
}

bool LooksLikeUtf8Document(std::string_view bytes) {
  if (bytes.substr(0, 3) == kUtf8Bom) return true;
  bool nonAscii = false;
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    const size_t len = DecodeUtf8(bytes, i, cp);
    if (len == 0) return false;
    nonAscii = nonAscii || len > 1;
    i += len;
  }
  return nonAscii;
}

std::string DocumentToCp932(std::string_view bytes) {
  if (bytes.substr(0, 3) == kUtf8Bom) return Utf8ToCp932(bytes.substr(3));
  if (LooksLikeUtf8Document(bytes)) return Utf8ToCp932(bytes);
  return std::string(bytes);
}

}  // namespace kivra
