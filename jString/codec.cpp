// CP932 ⇄ UTF-8 by table look-up. The tables come from glibc's iconv (see
// codec_tables_build.cpp), so each character converts as iconv converts it, with
// the JIS variants folded in; the loops here add what iconv does not do for
// us: "〓" for invalid UTF-8 and for what has no CP932 form, U+FFFD for bad
// CP932, and going on after every bad spot.
#include "jString/codec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "jString/codec_tables.h"

namespace kivra {

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// A lead byte with nothing after it: one U+FFFD for that byte.
constexpr codec_tables::DecodeStep kLoneLeadAtEnd{
    {'\xEF', '\xBF', '\xBD'}, 3 | 1 << codec_tables::kConsumedShift};

// Output is built a chunk at a time in a stack buffer large enough for the
// worst case of one chunk, so the inner loops need no bounds checks.
constexpr size_t kChunk = 8192;

// True when the 8 bytes at p are all ASCII.
inline bool EightAscii(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ULL) == 0;
}

// Copies the ASCII run at s[i] (up to end), 8 bytes at a time where it can.
inline char* CopyAscii(const unsigned char* s, size_t& i, size_t end, char* dst) {
  while (i + 8 <= end && EightAscii(reinterpret_cast<const char*>(s) + i)) {
    std::memcpy(dst, s + i, 8);
    dst += 8;
    i += 8;
  }
  while (i < end && s[i] < 0x80) *dst++ = static_cast<char>(s[i++]);
  return dst;
}

inline bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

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
    if (!IsContinuation(b)) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Writes the CP932 form of a BMP code point, or "〓" when it has none.
inline char* PutCp932(const codec_tables::EncodeTable& table, char32_t cp, char* dst) {
  const uint16_t code = table.code[cp];
  if (code >= 0x8000) {
    dst[0] = static_cast<char>(code >> 8);
    dst[1] = static_cast<char>(code & 0xFF);
    return dst + 2;
  }
  if (code != 0) {
    dst[0] = static_cast<char>(code & 0xFF);
    return dst + 1;
  }
  std::memcpy(dst, kNoCp932Mark, 2);
  return dst + 2;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());  // valid UTF-8 never grows; only bad bytes do (1 → 2)
  AppendUtf8AsCp932(utf8, out);
  return out;
}

void AppendUtf8AsCp932(std::string_view utf8, std::string& out) {
  const codec_tables::EncodeTable& table = codec_tables::Encoder();
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  // Every character started in a chunk writes at most 2 bytes per input byte.
  char buffer[2 * kChunk];
  size_t i = 0;
  while (i < n) {
    const size_t chunkEnd = std::min(n, i + kChunk);
    char* dst = buffer;
    while (i < chunkEnd) {
      const unsigned char b0 = s[i];
      if (b0 < 0x80) {
        dst = CopyAscii(s, i, chunkEnd, dst);
      } else if (b0 >= 0xE0 && b0 <= 0xEF && i + 2 < n && IsContinuation(s[i + 1]) &&
                 IsContinuation(s[i + 2])) {
        const char32_t cp = (b0 & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
        if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
          dst = PutCp932(table, cp, dst);
          i += 3;
        } else {  // overlong or surrogate: only the first byte is bad
          std::memcpy(dst, kNoCp932Mark, 2);
          dst += 2;
          ++i;
        }
      } else if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < n && IsContinuation(s[i + 1])) {
        dst = PutCp932(table, (b0 & 0x1F) << 6 | (s[i + 1] & 0x3F), dst);
        i += 2;
      } else {
        // Four-byte forms lie outside the BMP and have no CP932 form; any
        // other byte here begins no valid sequence and is dropped alone.
        char32_t cp = 0;
        const size_t len = DecodeUtf8(utf8, i, cp);
        std::memcpy(dst, kNoCp932Mark, 2);
        dst += 2;
        i += len == 0 ? 1 : len;
      }
    }
    out.append(buffer, static_cast<size_t>(dst - buffer));
  }
}

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() + cp932.size() / 2);
  AppendCp932AsUtf8(cp932, out);
  return out;
}

void AppendCp932AsUtf8(std::string_view cp932, std::string& out) {
  const codec_tables::DecodeTable& table = codec_tables::Decoder();
  const auto* s = reinterpret_cast<const unsigned char*>(cp932.data());
  const size_t n = cp932.size();
  // At most 3 UTF-8 bytes per input byte, plus one byte of slack for the
  // 4-byte store of a step.
  char buffer[3 * kChunk + 1];
  size_t i = 0;
  while (i < n) {
    const size_t chunkEnd = std::min(n, i + kChunk);
    char* dst = buffer;
    while (i < chunkEnd) {
      const unsigned char b = s[i];
      if (b < 0x80) {
        dst = CopyAscii(s, i, chunkEnd, dst);
        continue;
      }
      codec_tables::DecodeStep step = table.single[b];
      if (step.info & codec_tables::kLeadFlag) {
        step = i + 1 < n ? table.pair[b << 8 | s[i + 1]] : kLoneLeadAtEnd;
      }
      std::memcpy(dst, &step, sizeof step);
      dst += codec_tables::Length(step);
      // Branches rather than arithmetic on the step, so the next character
      // need not wait for this one's table look-up.
      if (codec_tables::Consumed(step) == 2) {
        i += 2;
      } else if ((step.info & codec_tables::kTakesTrailFlag) && i + 1 < n &&
                 codec_tables::IsCp932Trail(s[i + 1])) {
        i += 2;
      } else {
        i += 1;
      }
    }
    out.append(buffer, static_cast<size_t>(dst - buffer));
  }
}

size_t Utf8SequenceLength(std::string_view s, size_t i) {
  char32_t cp = 0;
  return DecodeUtf8(s, i, cp);
}

void TallyUtf8(std::string_view bytes, Utf8Tally& tally, uint64_t strayLimit) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    char32_t cp = 0;
    if (const size_t len = DecodeUtf8(bytes, i, cp)) {
      ++tally.good;
      i += len;
      continue;
    }
    // A lead byte's continuation bytes go with it: a cut character is one
    // stray sequence, not two or three.
    ++tally.stray;
    ++i;
    if (s[i - 1] >= 0xC2 && s[i - 1] <= 0xF4)
      for (int k = 0; k < 3 && i < n && IsContinuation(s[i]); ++k) ++i;
    if (tally.stray >= strayLimit && !ClearlyUtf8(tally)) return;
  }
}

bool LooksLikeUtf8Document(std::string_view bytes) {
  if (IsStrictUtf8Document(bytes)) return true;
  Utf8Tally tally;
  TallyUtf8(bytes, tally);
  return ClearlyUtf8(tally);
}

bool IsStrictUtf8Document(std::string_view bytes) {
  if (bytes.substr(0, 3) == kUtf8Bom) return true;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  bool nonAscii = false;
  for (size_t i = 0; i < n;) {
    const unsigned char b0 = s[i];
    if (b0 < 0x80) {
      while (i + 8 <= n && EightAscii(bytes.data() + i)) i += 8;
      while (i < n && s[i] < 0x80) ++i;
      continue;
    }
    nonAscii = true;
    if (b0 >= 0xE0 && b0 <= 0xEF && i + 2 < n && IsContinuation(s[i + 1]) &&
        IsContinuation(s[i + 2])) {
      // The common case in Japanese text, checked here without a call.
      const char32_t cp = (b0 & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
      i += 3;
      continue;
    }
    char32_t cp = 0;
    const size_t len = DecodeUtf8(bytes, i, cp);
    if (len == 0) return false;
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
