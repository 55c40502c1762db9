// The line-end bitmap at every vector width this processor runs: the same
// bytes as a plain search, from every start, across window and word edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "grep/line_end_finder.h"

namespace kivra::test {
namespace {

const char* PlainNext(const char* p, const char* end) {
  return std::find_if(p, end, [](char c) { return c == '\r' || c == '\n' || c == 0x1A; });
}

std::vector<LineEndIsa> AvailableIsas() {
  std::vector<LineEndIsa> out;
  for (const LineEndIsa isa : {LineEndIsa::kScalar, LineEndIsa::kSse2, LineEndIsa::kAvx2, LineEndIsa::kAvx512})
    if (LineEndIsaAvailable(isa)) out.push_back(isa);
  return out;
}

// Random bytes where one in `spacing` is a line end (and all 256 values occur
// otherwise, so bytes next to the ends' values are tested too).
std::string RandomText(std::mt19937& rng, size_t size, unsigned spacing) {
  std::string s(size, '\0');
  for (char& c : s) {
    const unsigned pick = rng() % spacing;
    c = pick == 0 ? "\r\n\x1A"[rng() % 3] : static_cast<char>(rng() % 256);
  }
  return s;
}

TEST(LineEndFinder, FindsWhatAPlainSearchFindsAtEveryWidth) {
  std::mt19937 rng(12345);
  // Sizes around a 64-byte word and a 16 KB window; spacings from every
  // byte to none in a window.
  const std::vector<size_t> sizes = {0, 1, 63, 64, 65, 127, 16383, 16384, 16385, 40000, 70001};
  const std::vector<unsigned> spacings = {1, 3, 80, 5000, 1u << 30};
  for (const LineEndIsa isa : AvailableIsas()) {
    for (const size_t size : sizes) {
      for (const unsigned spacing : spacings) {
        // An unaligned start too.
        const std::string text = " " + RandomText(rng, size, spacing);
        const char* begin = text.data() + 1;
        const char* end = begin + size;
        LineEndFinder finder(begin, end, isa);
        // From each end to the next, as the line walk goes, stepping over a
        // CR LF's second byte now and then.
        for (const char* p = begin;;) {
          const char* want = PlainNext(p, end);
          const char* got = finder.Next(p);
          ASSERT_EQ(got - begin, want - begin)
              << "isa " << static_cast<int>(isa) << " size " << size << " spacing " << spacing
              << " from " << (p - begin);
          if (got == end) break;
          p = got + 1 + (rng() % 4 == 0 && got + 2 <= end ? 1 : 0);
        }
      }
    }
  }
}

TEST(LineEndFinder, LongJumpsSkipWholeWindows) {
  // A walk that asks again only far ahead (a line longer than a window).
  std::string text(100000, 'x');
  for (const size_t at : {10u, 20000u, 20001u, 50000u, 99999u}) text[at] = '\n';
  for (const LineEndIsa isa : AvailableIsas()) {
    LineEndFinder finder(text.data(), text.data() + text.size(), isa);
    const char* base = text.data();
    EXPECT_EQ(finder.Next(base) - base, 10);
    EXPECT_EQ(finder.Next(base + 11) - base, 20000);
    EXPECT_EQ(finder.Next(base + 20002) - base, 50000);
    EXPECT_EQ(finder.Next(base + 50001) - base, 99999);
    EXPECT_EQ(finder.Next(base + 100000) - base, 100000);
  }
}

}  // namespace
}  // namespace kivra::test
