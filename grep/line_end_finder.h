// LineEndFinder: the CR, LF and 0x1A bytes of a range, marked a window at a
// time in a bitmap (one bit per byte) by the widest vector compare the
// processor offers; the line walk then goes from one line end to the next by
// a bit scan. Searching each line anew from its start costs a loop whose exit
// the processor mispredicts at every line and tests at most 16 bytes a step;
// the bitmap tests 32 or 64 bytes a step and is walked in registers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kivra {

// The vector width the bitmap is made with. Every level marks the same bytes.
enum class LineEndIsa { kScalar, kSse2, kAvx2, kAvx512 };

// The widest level this processor runs.
LineEndIsa BestLineEndIsa();
bool LineEndIsaAvailable(LineEndIsa isa);

class LineEndFinder {
 public:
  LineEndFinder(const char* begin, const char* end, LineEndIsa isa = BestLineEndIsa());
  LineEndFinder(const LineEndFinder&) = delete;
  LineEndFinder& operator=(const LineEndFinder&) = delete;

  // The first CR, LF or 0x1A at or after p, or the range's end. Successive
  // calls must not go backwards.
  const char* Next(const char* p) {
    for (;;) {
      if (p >= windowEnd_) {
        if (p >= end_) return end_;
        Fill(p);
      }
      const auto at = static_cast<size_t>(p - base_);
      size_t w = at >> 6;
      uint64_t bits = bits_[w] & (~uint64_t{0} << (at & 63));
      while (bits == 0 && ++w < words_) bits = bits_[w];
      if (bits != 0) return base_ + w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
      p = windowEnd_;
    }
  }

  using MarkWords = void (*)(const char* p, size_t words, uint64_t* bits);

 private:
  static constexpr size_t kWindowWords = 256;  // 16 KB a window: the bitmap stays in L1

  void Fill(const char* from);

  MarkWords mark_;
  const char* end_;
  const char* base_;       // the window's first byte
  const char* windowEnd_;  // and the byte after its last
  size_t words_ = 0;
  uint64_t bits_[kWindowWords];
};

}  // namespace kivra
