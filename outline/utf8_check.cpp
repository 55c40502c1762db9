// The vector check (16 or 32 bytes at a time) classifies every byte together with the three before it
// by three table look-ups on nibbles (the first byte's high and low nibble,
// the second byte's high nibble), whose common bits name the errors a pair
// of bytes can show: a lead byte not followed by a continuation, a
// continuation after ASCII, overlong forms, surrogates, codes above
// U+10FFFF. Whether a continuation is the second, third or fourth byte of
// its sequence is checked from the bytes two and three back. This is the
// published "lookup" UTF-8 validation of Keiser and Lemire. A block of zero
// bytes after the end catches a sequence cut by the end.
#include "outline/utf8_check.h"

#include <cstdint>
#include <cstring>

#include "jString/codec.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KIVRA_UTF8_VECTOR 1
#endif

namespace kivra {

Utf8Check CheckUtf8Plain(std::string_view bytes) {
  Utf8Check r;
  for (char c : bytes) {
    if (static_cast<uint8_t>(c) >= 0x80) {
      r.nonAscii = true;
      break;
    }
  }
  // The codec's rule says "valid UTF-8 with a non-ASCII byte"; ASCII alone
  // is valid.
  r.valid = !r.nonAscii || IsStrictUtf8Document(bytes);
  return r;
}

#if KIVRA_UTF8_VECTOR
namespace {

constexpr uint8_t kTooShort = 1 << 0;
constexpr uint8_t kTooLong = 1 << 1;
constexpr uint8_t kOverlong3 = 1 << 2;
constexpr uint8_t kTooLarge = 1 << 3;
constexpr uint8_t kSurrogate = 1 << 4;
constexpr uint8_t kOverlong2 = 1 << 5;
constexpr uint8_t kTooLarge1000 = 1 << 6;
constexpr uint8_t kOverlong4 = 1 << 6;
constexpr uint8_t kTwoConts = 1 << 7;
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("ssse3"))) inline __m128i Table(const uint8_t (&t)[16]) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
}

constexpr uint8_t kByte1High[16] = {
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
    kTwoConts, kTwoConts, kTwoConts, kTwoConts,
    kTooShort | kOverlong2,
    kTooShort,
    kTooShort | kOverlong3 | kSurrogate,
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
constexpr uint8_t kByte1Low[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,
    kCarry | kOverlong2,
    kCarry,
    kCarry,
    kCarry | kTooLarge,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000};
constexpr uint8_t kByte2High[16] = {
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooShort, kTooShort, kTooShort, kTooShort};

class VectorCheck {
 public:
  __attribute__((target("ssse3"))) VectorCheck()
      : byte1High_(Table(kByte1High)), byte1Low_(Table(kByte1Low)), byte2High_(Table(kByte2High)) {}

  __attribute__((target("ssse3"))) void Block(__m128i input) {
    any_ = _mm_or_si128(any_, input);
    const __m128i prev1 = _mm_alignr_epi8(input, previous_, 15);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i high1 = _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble);
    const __m128i low1 = _mm_and_si128(prev1, nibble);
    const __m128i high2 = _mm_and_si128(_mm_srli_epi16(input, 4), nibble);
    const __m128i special = _mm_and_si128(
        _mm_and_si128(_mm_shuffle_epi8(byte1High_, high1), _mm_shuffle_epi8(byte1Low_, low1)),
        _mm_shuffle_epi8(byte2High_, high2));
    const __m128i prev2 = _mm_alignr_epi8(input, previous_, 14);
    const __m128i prev3 = _mm_alignr_epi8(input, previous_, 13);
    const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m128i must23 = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
    error_ = _mm_or_si128(error_, _mm_xor_si128(must23, special));
    previous_ = input;
  }

  __attribute__((target("ssse3"))) bool Failed() const {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error_, _mm_setzero_si128())) != 0xFFFF;
  }

  __attribute__((target("ssse3"))) Utf8Check Result() {
    Block(_mm_setzero_si128());  // a cut sequence at the end shows as too short
    Utf8Check r;
    r.valid = _mm_movemask_epi8(_mm_cmpeq_epi8(error_, _mm_setzero_si128())) == 0xFFFF;
    r.nonAscii = _mm_movemask_epi8(any_) != 0;
    return r;
  }

 private:
  __m128i byte1High_, byte1Low_, byte2High_;
  __m128i previous_ = _mm_setzero_si128();
  __m128i error_ = _mm_setzero_si128();
  __m128i any_ = _mm_setzero_si128();
};

__attribute__((target("ssse3"))) Utf8Check CheckNarrow(std::string_view bytes) {
  VectorCheck check;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  // A CP932 document fails within its first few characters; looking at the
  // error bits every kilobyte lets it fail there.
  while (end - p >= 1024) {
    for (const char* stop = p + 1024; p < stop; p += 16)
      check.Block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    if (check.Failed()) return Utf8Check{false, true};
  }
  for (; end - p >= 16; p += 16) check.Block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  if (p < end) {
    char last[16] = {};
    std::memcpy(last, p, static_cast<size_t>(end - p));
    check.Block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(last)));
  }
  return check.Result();
}

// The same, 32 bytes at a time: each 128-bit lane does what VectorCheck
// does, the bytes before a lane coming from the lane before it.
class WideCheck {
 public:
  __attribute__((target("avx2"))) WideCheck()
      : byte1High_(_mm256_broadcastsi128_si256(Table(kByte1High))),
        byte1Low_(_mm256_broadcastsi128_si256(Table(kByte1Low))),
        byte2High_(_mm256_broadcastsi128_si256(Table(kByte2High))),
        previous_(_mm256_setzero_si256()),
        error_(_mm256_setzero_si256()),
        any_(_mm256_setzero_si256()) {}

  __attribute__((target("avx2"))) void Block(__m256i input) {
    any_ = _mm256_or_si256(any_, input);
    // The previous block's high lane beside this block's low lane.
    const __m256i before = _mm256_permute2x128_si256(previous_, input, 0x21);
    const __m256i prev1 = _mm256_alignr_epi8(input, before, 15);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i high1 = _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble);
    const __m256i low1 = _mm256_and_si256(prev1, nibble);
    const __m256i high2 = _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble);
    const __m256i special = _mm256_and_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(byte1High_, high1), _mm256_shuffle_epi8(byte1Low_, low1)),
        _mm256_shuffle_epi8(byte2High_, high2));
    const __m256i prev2 = _mm256_alignr_epi8(input, before, 14);
    const __m256i prev3 = _mm256_alignr_epi8(input, before, 13);
    const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m256i must23 =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
    error_ = _mm256_or_si256(error_, _mm256_xor_si256(must23, special));
    previous_ = input;
  }

  __attribute__((target("avx2"))) bool Failed() const { return !_mm256_testz_si256(error_, error_); }

  __attribute__((target("avx2"))) Utf8Check Result() {
    Block(_mm256_setzero_si256());  // a cut sequence at the end shows as too short
    Utf8Check r;
    r.valid = !Failed();
    r.nonAscii = _mm256_movemask_epi8(any_) != 0;
    return r;
  }

 private:
  __m256i byte1High_, byte1Low_, byte2High_;
  __m256i previous_, error_, any_;
};

__attribute__((target("avx2"))) Utf8Check CheckWide(std::string_view bytes) {
  WideCheck check;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (end - p >= 1024) {
    for (const char* stop = p + 1024; p < stop; p += 32)
      check.Block(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    if (check.Failed()) return Utf8Check{false, true};
  }
  for (; end - p >= 32; p += 32) check.Block(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  if (p < end) {
    char last[32] = {};
    std::memcpy(last, p, static_cast<size_t>(end - p));
    check.Block(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(last)));
  }
  return check.Result();
}

}  // namespace
#endif

Utf8Check CheckUtf8Width(std::string_view bytes, int width) {
#if KIVRA_UTF8_VECTOR
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  static const bool hasSsse3 = __builtin_cpu_supports("ssse3");
  if (width == 32 && hasAvx2) return CheckWide(bytes);
  if (width >= 16 && hasSsse3) return CheckNarrow(bytes);
#endif
  return CheckUtf8Plain(bytes);
}

Utf8Check CheckUtf8(std::string_view bytes) { return CheckUtf8Width(bytes, 32); }

}  // namespace kivra
