// Finding line ends fast: one vector pass that stops at the first CR, LF or
// 0x1A (which ends the document), instead of a search for each byte over the
// same memory. The line rule itself (CR LF, lone CR, lone LF; 0x1A ends the
// document) is the one of line_splitter.h.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kivra {

inline constexpr char kDocumentEnd = 0x1A;

// The first CR, LF or 0x1A in [p, end), or end.
inline const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i sub = _mm_set1_epi8(kDocumentEnd);
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                     _mm_cmpeq_epi8(v, sub));
    const int hits = _mm_movemask_epi8(hit);
    if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits));
    p += 16;
  }
#endif
  while (p < end && *p != '\r' && *p != '\n' && *p != kDocumentEnd) ++p;
  return p;
}

// Where the line after the one ending at `eol` (a CR, an LF, or end) begins;
// a 0x1A ends the document, so nothing follows it.
inline const char* AfterLineEnd(const char* eol, const char* end) {
  if (eol == end || *eol == kDocumentEnd) return end;
  if (*eol == '\r' && eol + 1 < end && eol[1] == '\n') return eol + 2;
  return eol + 1;
}

}  // namespace kivra
