// A source whose bytes change between reads, as a file rewritten while it is
// searched does: every line handed out is made of bytes some read returned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "grep/line_blocks.h"
#include "grep/tgrep.h"

namespace kivra::test {
namespace {

// Two versions of one document of 'x' lines: small reads (the look-ahead
// for a long line's end) see the first, large ones (the fill of the line's
// buffer) the second, so the end found is never where the fill looks.
class ShiftingSource final : public ByteSource {
 public:
  ShiftingSource(std::string small, std::string large)
      : small_(std::move(small)), large_(std::move(large)) {}
  uint64_t Size() const override { return small_.size(); }
  const std::string_view* Memory() const override { return nullptr; }
  size_t ReadAt(uint64_t offset, char* out, size_t size) const override {
    const std::string& now = size <= kSmallRead ? small_ : large_;
    if (offset >= now.size()) return 0;
    const size_t n = std::min<size_t>(size, now.size() - offset);
    std::memcpy(out, now.data() + offset, n);
    return n;
  }
  static constexpr size_t kSmallRead = size_t{64} << 10;

 private:
  std::string small_, large_;
};

std::string XsWithLineEndsAt(size_t size, std::vector<size_t> ends) {
  std::string s(size, 'x');
  for (const size_t at : ends) s[at] = '\n';
  return s;
}

bool OnlyXs(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == 'x'; });
}

TEST(LineBlocks, LineEndsMovingBetweenReadsGiveOnlyBytesThatWereRead) {
  constexpr size_t kSize = size_t{2} << 20;
  struct Case {
    const char* name;
    std::vector<size_t> smallEnds, largeEnds;
  } cases[] = {
      // The end found first is gone when the line is filled, and none
      // follows within the look-ahead: the line's buffer grows twice.
      {"end moves far out", {300000}, {1500000}},
      {"end moves in", {1500000}, {300000}},
      {"end goes", {300000}, {}},
      {"ends appear", {}, {70000, 900000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShiftingSource source(XsWithLineEndsAt(kSize, c.smallEnds),
                                XsWithLineEndsAt(kSize, c.largeEnds));
    LineBlocks blocks(source, 0, source.Size(), ShiftingSource::kSmallRead);
    std::string_view block;
    uint64_t offset = 0;
    uint64_t expected = 0;
    while (blocks.Next(block, offset)) {
      EXPECT_EQ(offset, expected);  // blocks follow one another
      expected = offset + block.size();
      std::string_view rest = block;
      for (size_t eol; (eol = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(eol + 1))
        ASSERT_TRUE(OnlyXs(rest.substr(0, eol)));
      ASSERT_TRUE(OnlyXs(rest));
    }
    EXPECT_EQ(expected, kSize);

    // The search reads the same way.
    TGrepSet set({"x"});
    GrepScanOptions options;
    options.threads = 1;
    options.blockBytes = ShiftingSource::kSmallRead;
    size_t bytes = 0;
    set.RunLines(source, options, [&](int32_t, std::string_view line, uint32_t) {
      EXPECT_TRUE(OnlyXs(line));
      bytes += line.size() + 1;
    });
    EXPECT_GE(bytes, kSize - 2);
  }
}

}  // namespace
}  // namespace kivra::test
