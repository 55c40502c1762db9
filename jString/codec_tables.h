// Look-up tables for the UTF-8 ⇄ CP932 conversion, filled from glibc's
// iconv so that the converters agree with it character for character while
// doing no iconv call per text.
#pragma once

#include <cstdint>

namespace kivra::codec_tables {

// Unicode BMP → CP932. Each entry is 0 when the code point has no CP932
// form, 0x100 | byte for a single-byte character, or lead << 8 | trail for a
// double-byte one. The JIS variants (U+301C, U+2016, U+2212, U+00A2, U+00A3,
// U+00AC, U+2014) already carry the code of their CP932 counterpart.
struct EncodeTable {
  uint16_t code[0x10000];
};
inline constexpr uint16_t kSingleByteFlag = 0x100;

// One CP932 → UTF-8 step: up to three UTF-8 bytes, then what to do.
// The struct is four bytes so a step can be stored with one 4-byte copy; the
// byte after the UTF-8 lands in the output's slack and is overwritten.
struct DecodeStep {
  char utf8[3];
  uint8_t info;  // see the k* bits below
};
static_assert(sizeof(DecodeStep) == 4);

inline constexpr uint8_t kLengthMask = 0x03;    // UTF-8 bytes written (1..3)
inline constexpr uint8_t kConsumedShift = 2;    // input bytes consumed (1..2)
inline constexpr uint8_t kConsumedMask = 0x0C;
inline constexpr uint8_t kLeadFlag = 0x10;      // single: look up the pair
inline constexpr uint8_t kTakesTrailFlag = 0x20;  // single, bad: a CP932 trail
                                                  // byte after it goes too

inline int Length(DecodeStep s) { return s.info & kLengthMask; }
inline int Consumed(DecodeStep s) { return (s.info & kConsumedMask) >> kConsumedShift; }

// The bytes that can follow a lead byte in CP932.
inline bool IsCp932Trail(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

struct DecodeTable {
  DecodeStep single[0x100];   // by first byte
  DecodeStep pair[0x10000];   // by lead << 8 | trail, for lead bytes only
};

// Constant data, asked of iconv at build time (make_codec_tables).
const EncodeTable& Encoder();
const DecodeTable& Decoder();

}  // namespace kivra::codec_tables
