// Which bytes a pattern needs is worked out over its postfix syntax with a
// stack of byte sets: a character of one code needs its bytes (a set of
// double-byte codes with one lead byte needs that lead), a sequence needs
// what either part needs, an alternative what both need, and a repetition
// that may be absent needs nothing. A line that matches holds a match, and
// the match holds these bytes: the filter can only drop lines that cannot
// match. Each pattern contributes its rarest needed byte (ASCII below 0x40,
// which never stands inside a double-byte character, first; lead bytes
// last); a line is read by the automaton only when it holds one of them.
#include "grep/required_bytes.h"

#include <bitset>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kivra {
namespace {

using ByteSet = std::bitset<256>;

ByteSet NeededBy(const CodeSet& set) {
  ByteSet out;
  const auto& ranges = set.Ranges();
  if (ranges.empty()) return out;
  const CharCode lo = ranges.front().first, hi = ranges.back().second;
  if (lo == hi) {
    if (lo < 0x100) {
      out.set(lo);
    } else {
      out.set(lo >> 8);
      out.set(lo & 0xFF);
    }
  } else if (lo >= 0x100 && lo >> 8 == hi >> 8) {
    out.set(lo >> 8);
  }
  return out;
}

ByteSet NeededBy(const Syntax& syntax) {
  std::vector<ByteSet> stack;
  const auto pop = [&stack] {
    const ByteSet top = stack.back();
    stack.pop_back();
    return top;
  };
  for (const SyntaxNode& n : syntax.postfix) {
    switch (n.op) {
      case SyntaxOp::kChars:
        stack.push_back(NeededBy(syntax.sets[n.arg]));
        break;
      case SyntaxOp::kEmpty:
      case SyntaxOp::kBol:
      case SyntaxOp::kEol:
        stack.emplace_back();
        break;
      case SyntaxOp::kConcat: {
        const ByteSet b = pop(), a = pop();
        stack.push_back(a | b);
        break;
      }
      case SyntaxOp::kAlt: {
        const ByteSet b = pop(), a = pop();
        stack.push_back(a & b);
        break;
      }
      case SyntaxOp::kStar:
      case SyntaxOp::kQuest:
        pop();
        stack.emplace_back();
        break;
      case SyntaxOp::kPlus:
        break;  // at least once: what the operand needs
    }
  }
  return stack.size() == 1 ? stack.back() : ByteSet();
}

// Lower is rarer in Japanese text.
int Commonness(int b) {
  if (b < 0x40) return 0;
  if (b < 0x80) return 1;
  if (b >= 0xA0 && b < 0xE0) return 2;
  return 3;
}

}  // namespace

RequiredBytes::RequiredBytes(const std::vector<Syntax>& patterns, const Prog& prog) {
  if (patterns.empty() || prog.unanchored == 0) return;
  ByteSet chosen;
  for (const Syntax& p : patterns) {
    const ByteSet needed = NeededBy(p);
    int best = -1;
    for (int b = 0; b < 256; ++b)
      if (needed.test(b) && (best < 0 || Commonness(b) < Commonness(best))) best = b;
    if (best < 0) return;  // a pattern that needs no byte: no filter
    chosen.set(best);
  }
  if (chosen.count() > 3) return;
  for (int b = 0; b < 256; ++b)
    if (chosen.test(b)) bytes_[count_++] = static_cast<uint8_t>(b);
}

bool RequiredBytes::AllBelowTrailBytes() const {
  for (int i = 0; i < count_; ++i)
    if (bytes_[i] >= 0x40) return false;
  return true;
}

bool RequiredBytes::MayMatch(std::string_view line) const {
  if (count_ == 0) return true;
  if (count_ == 1) return std::memchr(line.data(), bytes_[0], line.size()) != nullptr;
  const char* p = line.data();
  const char* end = p + line.size();
#if defined(__SSE2__)
  const __m128i b0 = _mm_set1_epi8(static_cast<char>(bytes_[0]));
  const __m128i b1 = _mm_set1_epi8(static_cast<char>(bytes_[1]));
  const __m128i b2 = _mm_set1_epi8(static_cast<char>(bytes_[count_ == 3 ? 2 : 1]));
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, b0), _mm_cmpeq_epi8(v, b1)),
                                     _mm_cmpeq_epi8(v, b2));
    if (_mm_movemask_epi8(hit) != 0) return true;
  }
#endif
  for (; p < end; ++p)
    for (int i = 0; i < count_; ++i)
      if (static_cast<uint8_t>(*p) == bytes_[i]) return true;
  return false;
}

}  // namespace kivra
