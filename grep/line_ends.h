// Finding line ends fast: one vector pass that stops at the first CR or LF,
// instead of a search for each of the two bytes. The line rule itself (CR LF,
// lone CR, lone LF) is the one of line_splitter.h.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kivra {

// The first CR or LF in [p, end), or end.
inline const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits));
    p += 16;
  }
#endif
  while (p < end && *p != '\r' && *p != '\n') ++p;
  return p;
}

// Where the line after the one ending at `eol` (a CR, an LF, or end) begins.
inline const char* AfterLineEnd(const char* eol, const char* end) {
  if (eol == end) return end;
  if (*eol == '\r' && eol + 1 < end && eol[1] == '\n') return eol + 2;
  return eol + 1;
}

}  // namespace kivra
