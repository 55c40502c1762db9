// A source whose bytes change between reads, as a file rewritten while it is
// searched does: every line handed out is made of bytes some read returned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/kivra_error.h"
#include "grep/line_blocks.h"
#include "grep/tgrep.h"
#include "jString/codec.h"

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

namespace kivra::test {
namespace {

// A line too long to convert whole is matched a piece at a time, cut
// between characters: the same lines match as with the conversion whole.
TEST(LongConvertedLines, MatchAsWholeLinesDo) {
  // A stand-in conversion, character by character like the real one, that
  // shows a character cut in two: "\xC3\xA9" is "E", a lone lead byte "!",
  // a lone continuation byte "?". ASCII stays, as the search expects.
  GrepScanOptions options;
  options.threads = 1;
  options.toCp932 = [](std::string_view raw, std::string& out) {
    for (size_t i = 0; i < raw.size(); ++i) {
      const auto b = static_cast<unsigned char>(raw[i]);
      if (b < 0x80) {
        out += raw[i];
      } else if (b == 0xC3 && i + 1 < raw.size()) {
        out += 'E';
        ++i;
      } else {
        out += b == 0xC3 ? '!' : '?';
      }
    }
  };
  std::string line;
  while (line.size() < (size_t{3} << 20)) line += "a\xC3\xA9";
  const std::string doc = "a\xC3\xA9z\n" + line + "\n" + line + "z\n" + line + "q\n";
  struct Case {
    const char* pattern;
    std::vector<int32_t> lines;
  } cases[] = {
      {"z$", {1, 3}},           // the end of the line is read
      {"^aEa", {2, 3, 4}},      // settled at the start
      {"Eq", {4}},
      {"[!?]", {}},             // no character was cut
      {"^(aE)+$", {2}},
  };
  for (const Case& c : cases) {
    TGrepSet set({c.pattern});
    std::vector<int32_t> found;
    set.RunLines(doc, options, [&](int32_t n, std::string_view, uint32_t) { found.push_back(n); });
    EXPECT_EQ(found, c.lines) << c.pattern;
  }
}

}  // namespace
}  // namespace kivra::test

namespace kivra::test {
namespace {

// A line longer than the cap ends the reading with a message, not with the
// memory it would take; the lines before it have been handed out.
TEST(LineBlocks, ALineOverTheCapIsAnError) {
  const std::string doc = "short\n" + std::string(size_t{3} << 20, 'x') + "\nafter\n";
  const ShiftingSource source(doc, doc);
  LineBlocks blocks(source, 0, source.Size(), ShiftingSource::kSmallRead, size_t{2} << 20);
  std::string_view block;
  uint64_t offset = 0;
  ASSERT_TRUE(blocks.Next(block, offset));
  EXPECT_EQ(block, "short\n");
  try {
    blocks.Next(block, offset);
    ADD_FAILURE() << "the long line was read";
  } catch (const FileError& e) {
    EXPECT_EQ(Cp932ToUtf8(e.message()), "2 MB を超える行があるため、文書を読み込めません");
  }
  // Under the cap it is read whole.
  LineBlocks roomy(source, 0, source.Size(), ShiftingSource::kSmallRead, size_t{4} << 20);
  size_t lines = 0;
  while (roomy.Next(block, offset)) lines += static_cast<size_t>(std::count(block.begin(), block.end(), '\n'));
  EXPECT_EQ(lines, 3u);
}

}  // namespace
}  // namespace kivra::test
