/*
 * Turns a range of text into bitmaps of its CR, LF and 0x1A bytes, one 64-bit word per 64 bytes
 * with the lowest bit for the first byte. The constructor picks a marking routine once, by
 * instruction set; after that, Next in the header calls Fill whenever its position reaches the
 * window's end. Fill gives the whole 64-byte groups to that routine and marks the rest byte by
 * byte, so no vector load reads past the range.
 */
#include "grep/line_end_finder.h"

#include <algorithm>

#include "grep/line_ends.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KIVRA_X86 1
#endif

namespace kivra {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n' || c == kDocumentEnd; }

// n must not exceed 64, the width of the word; bits from n upwards stay zero.
uint64_t MarkScalar(const char* p, size_t n) {
  uint64_t bits = 0;
  for (size_t i = 0; i < n; ++i)
    if (IsLineEnd(p[i])) bits |= uint64_t{1} << i;
  return bits;
}

void MarkWordsScalar(const char* p, size_t words, uint64_t* bits) {
  for (size_t w = 0; w < words; ++w) bits[w] = MarkScalar(p + w * 64, 64);
}

#if KIVRA_X86
void MarkWordsSse2(const char* p, size_t words, uint64_t* bits) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i sub = _mm_set1_epi8(kDocumentEnd);
  for (size_t w = 0; w < words; ++w, p += 64) {
    uint64_t word = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                       _mm_cmpeq_epi8(v, sub));
      // Widened to 64 bits before the shift, which goes up to 48. An LF at p + 37 is bit 5 of the
      // load at i = 2, so it lands on bit 5 + 32 = 37.
      word |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(hit))} << (16 * i);
    }
    bits[w] = word;
  }
}

__attribute__((target("avx2"))) inline uint64_t MarkHalfAvx2(const char* p) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hit = _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')),
                      _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))),
      _mm256_cmpeq_epi8(v, _mm256_set1_epi8(kDocumentEnd)));
  // The mask is a signed int, negative when byte 31 hits; without the uint32_t step its sign would
  // spread into bits 32 to 63 and mark false line ends.
  return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(hit))};
}

__attribute__((target("avx2"))) void MarkWordsAvx2(const char* p, size_t words, uint64_t* bits) {
  for (size_t w = 0; w < words; ++w, p += 64) bits[w] = MarkHalfAvx2(p) | MarkHalfAvx2(p + 32) << 32;
}

__attribute__((target("avx512bw"))) void MarkWordsAvx512(const char* p, size_t words,
                                                           uint64_t* bits) {
  const __m512i cr = _mm512_set1_epi8('\r');
  const __m512i lf = _mm512_set1_epi8('\n');
  const __m512i sub = _mm512_set1_epi8(kDocumentEnd);
  for (size_t w = 0; w < words; ++w, p += 64) {
    const __m512i v = _mm512_loadu_si512(p);
    bits[w] = _mm512_cmpeq_epi8_mask(v, cr) | _mm512_cmpeq_epi8_mask(v, lf) |
              _mm512_cmpeq_epi8_mask(v, sub);
  }
}
#endif

LineEndFinder::MarkWords MarkWordsFor(LineEndIsa isa) {
  // A level the processor lacks falls back to scalar, so an explicit request cannot run
  // unsupported instructions.
  switch (LineEndIsaAvailable(isa) ? isa : LineEndIsa::kScalar) {
#if KIVRA_X86
    case LineEndIsa::kAvx512: return MarkWordsAvx512;
    case LineEndIsa::kAvx2: return MarkWordsAvx2;
    case LineEndIsa::kSse2: return MarkWordsSse2;
#endif
    default: return MarkWordsScalar;
  }
}

}  // namespace

bool LineEndIsaAvailable(LineEndIsa isa) {
  switch (isa) {
    case LineEndIsa::kScalar: return true;
#if KIVRA_X86
    case LineEndIsa::kSse2: return true;
    case LineEndIsa::kAvx2: return __builtin_cpu_supports("avx2");
    case LineEndIsa::kAvx512: return __builtin_cpu_supports("avx512bw");
#endif
    default: return false;
  }
}

LineEndIsa BestLineEndIsa() {
  static const LineEndIsa best = [] {
    for (const LineEndIsa isa : {LineEndIsa::kAvx512, LineEndIsa::kAvx2, LineEndIsa::kSse2})
      if (LineEndIsaAvailable(isa)) return isa;
    return LineEndIsa::kScalar;
  }();
  return best;
}

// The empty first window (windowEnd_ == begin) makes the first Next call Fill before it reads
// bits_, which is uninitialised here.
LineEndFinder::LineEndFinder(const char* begin, const char* end, LineEndIsa isa)
    : mark_(MarkWordsFor(isa)), end_(end), base_(begin), windowEnd_(begin) {}

void LineEndFinder::Fill(const char* from) {
  const auto n = std::min(static_cast<size_t>(end_ - from), kWindowWords * 64);
  const size_t whole = n / 64;
  mark_(from, whole, bits_);
  // For n = 100, one word is marked whole and 36 bytes go here, giving words_ = 2. The test also
  // keeps a full window from writing bits_[256], past the array.
  if (n % 64 != 0) bits_[whole] = MarkScalar(from + whole * 64, n % 64);
  words_ = (n + 63) / 64;
  base_ = from;
  windowEnd_ = from + n;
}

}  // namespace kivra
