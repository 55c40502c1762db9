// The runners: masks of a pattern set, OnMatch, the pump and cancelling, and
// a real document.
#include <gtest/gtest.h>

#include <fstream>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "grep/document_lines.h"
#include "grep/line_automaton.h"
#include "grep/regex_compile.h"
#include "grep/regex_parse.h"
#include "grep/required_bytes.h"
#include "grep/tgrep.h"
#include "tests/support/read_only_source.h"
#include "sjis_text.h"

namespace kivra::test {
namespace {

using Hits = std::vector<std::pair<int32_t, uint32_t>>;

Hits RunSet(const std::vector<std::string>& patterns, std::string_view doc) {
  Hits hits;
  TGrepSet(patterns).Run(doc, [&](int32_t n, uint32_t m) { hits.emplace_back(n, m); });
  return hits;
}

TEST(GrepSet, ReportsEachMatchingLineOnceWithItsMask) {
  const std::string doc = Sj("●一\r\n本文\r\n◎二\r\n●◎\r\n第3章\r\n");
  EXPECT_EQ(RunSet({Sj("^●"), Sj("◎"), Sj("^第[0-9]+章")}, doc),
            (Hits{{1, 0b001}, {3, 0b010}, {4, 0b011}, {5, 0b100}}));
  EXPECT_EQ(RunSet({}, doc), Hits{});
}

TEST(GrepSet, ThirtyTwoPatterns) {
  std::vector<std::string> patterns;
  std::string doc;
  for (int i = 0; i < 32; ++i) {
    patterns.push_back("^p" + std::to_string(i) + "$");
    doc += "p" + std::to_string(31 - i) + "\n";
  }
  const Hits hits = RunSet(patterns, doc);
  ASSERT_EQ(hits.size(), 32u);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(hits[i], std::make_pair(i + 1, 1u << (31 - i)));
}

TEST(Grep, OnMatchGetsTheLineTextAndNumber) {
  TGrep grep;
  grep.SetRegExp(Sj("^第"));
  EXPECT_EQ(grep.RegExp(), Sj("^第"));
  std::vector<std::pair<std::string, int32_t>> got;
  grep.OnMatch = [&](TGrep& sender, const RE_LineInfo_t& info) {
    EXPECT_EQ(&sender, &grep);
    got.emplace_back(std::string(info.Line), info.LineNo);
  };
  grep.GrepText(Sj("第一\r\nx\n第二\r第三"));
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int32_t>>{
                     {Sj("第一"), 1}, {Sj("第二"), 3}, {Sj("第三"), 4}}));
  // Flags that name unsupported equivalences change nothing.
  grep.UseFuzzyCharDic = true;
  got.clear();
  grep.GrepText(Sj("ダイ\r\n第"));
  EXPECT_EQ(got.size(), 1u);
}

std::string BigDocument(int lines) {
  std::string doc;
  for (int i = 0; i < lines; ++i) doc += "line " + std::to_string(i) + "\r\n";
  return doc;
}

TEST(Grep, PumpRunsDuringLongDocumentsAndCancelStops) {
  const std::string doc = BigDocument(100000);  // about 1.2 MB
  TGrep grep;
  grep.SetRegExp("^line 9");
  int pumps = 0, matches = 0;
  grep.OnPump = [&] { ++pumps; };
  grep.OnMatch = [&](TGrep&, const RE_LineInfo_t&) { ++matches; };
  grep.GrepText(doc);
  EXPECT_GE(pumps, 10);  // every 64 KB or so
  EXPECT_EQ(matches, 11111);

  matches = 0;
  grep.OnPump = [&] { grep.Cancel = true; };
  try {
    grep.GrepText(doc);
    FAIL() << "not cancelled";
  } catch (const EGrepCancel& e) {
    EXPECT_EQ(std::string(e.what()), Sj("検索中断しました"));
  }
  EXPECT_LT(matches, 1111);  // stopped at the first pump (after 111), not at the end

  // The next run is not cancelled by the flag left over from this one.
  grep.OnPump = nullptr;
  matches = 0;
  grep.GrepText(doc);
  EXPECT_EQ(matches, 11111);
}

TEST(GrepSet, CancelThroughThePointer) {
  const std::string doc = BigDocument(50000);
  bool cancel = false;
  int lines = 0;
  TGrepSet set({"line"});
  EXPECT_THROW(set.Run(doc, [&](int32_t, uint32_t) { ++lines; }, [&] { cancel = true; }, &cancel),
               EGrepCancel);
  EXPECT_GT(lines, 0);
  EXPECT_LT(lines, 50000);
}

// A pattern whose DFA would need a state per subset of the last n positions
// fills a small cache again and again; results must not change, and the
// automaton ends up simulating the NFA.
TEST(LineAutomaton, SmallCacheFlushesAndFallsBackWithoutChangingResults) {
  const std::string pattern = "a[ab][ab][ab][ab][ab][ab][ab][ab][ab][ab]x";
  std::string line;
  uint32_t seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245u + 12345u;
    line += (seed >> 16) & 1 ? 'a' : 'b';
  }
  const std::string hit = line + "abababababax";
  LineAutomaton big(CompilePatterns({ParsePatternOrThrow(pattern)}));
  LineAutomaton small(CompilePatterns({ParsePatternOrThrow(pattern)}), 64 * 1024);
  EXPECT_EQ(big.Match(line), 0u);
  EXPECT_EQ(big.Match(hit), 1u);
  EXPECT_EQ(small.Match(line), 0u);
  EXPECT_EQ(small.Match(hit), 1u);
  EXPECT_GT(small.CacheFlushes(), 0u);
  EXPECT_TRUE(small.FellBackToNfa());
  EXPECT_FALSE(big.FellBackToNfa());
}

// Chunks cut at line boundaries of every kind (CR LF split across a chunk
// start, lone CR, lone LF, a 0x1A in any chunk), on threads with matches
// waiting a few at a time, number and report lines as the plain walk does.
TEST(GrepSet, EveryWayOfWalkingGivesTheSameLines) {
  const std::vector<std::string> patterns = {"^a", "b$", Sj("ソ"), "^$", "a.*a"};
  TGrepSet set(patterns);
  uint32_t seed = 99;
  const char alphabet[] = {'a', 'b', '\r', '\n', '\x83', '\x5C', 'x', '\x1A', '\n', '\r'};
  for (int round = 0; round < 400; ++round) {
    std::string doc;
    seed = seed * 1103515245u + 12345u;
    const size_t size = (seed >> 8) % 300;
    for (size_t i = 0; i < size; ++i) {
      seed = seed * 1103515245u + 12345u;
      const char c = alphabet[(seed >> 16) % sizeof alphabet];
      if (c == '\x1A' && (seed >> 4) % 8 != 0) continue;  // rarer than the rest
      doc += c;
    }
    using Seen = std::vector<std::tuple<int32_t, std::string, uint32_t>>;
    const testing::ReadOnlySource asFile(doc);
    const auto walk = [&](const GrepScanOptions& options, int32_t* count, bool fromFile = false) {
      Seen seen;
      const auto onLine = [&](int32_t n, std::string_view line, uint32_t mask) {
        seen.emplace_back(n, std::string(line), mask);
      };
      *count = fromFile ? set.RunLines(asFile, options, onLine) : set.RunLines(doc, options, onLine);
      return seen;
    };
    GrepScanOptions plain;
    plain.vectorLineEnds = false;
    plain.threads = 1;
    plain.firstByteFilter = false;
    int32_t plainCount = 0;
    const Seen want = walk(plain, &plainCount);
    // The line count is the plain splitter's.
    DocumentLines lines(doc);
    std::string_view line;
    int32_t n = 0;
    while (lines.Next(line)) ++n;
    ASSERT_EQ(plainCount, n);
    for (int threads : {1, 2, 3, 4}) {
      for (size_t waiting : {size_t{1}, size_t{1} << 16}) {
        GrepScanOptions o;
        o.threads = threads;
        o.minChunkBytes = 1 + (seed >> 20) % 16;
        o.maxWaitingMatches = waiting;
        int32_t count = 0;
        ASSERT_EQ(walk(o, &count), want) << "round " << round << " threads " << threads;
        ASSERT_EQ(count, plainCount) << "round " << round << " threads " << threads;
        // Read as a file is, through blocks of a few bytes.
        o.blockBytes = 2 + (seed >> 8) % 9;
        ASSERT_EQ(walk(o, &count, true), want) << "round " << round << " threads " << threads
                                               << " blocks of " << o.blockBytes;
        ASSERT_EQ(count, plainCount) << "round " << round << " threads " << threads;
      }
    }
  }
}

// A worker's matches wait until the chunks before it are reported: even when
// every line matches and the workers stop again and again, the order holds
// and nothing is lost; a cancel keeps only what came before it.
TEST(GrepSet, ChunkedRunOnALargeDocumentKeepsOrderAndCancels) {
  const std::string doc = BigDocument(300000);
  TGrepSet set({"^line", "7$"});
  GrepScanOptions o;
  o.minChunkBytes = 256 * 1024;
  o.threads = 4;
  o.maxWaitingMatches = 1000;
  int32_t expected = 0, sevens = 0;
  const int32_t count = set.RunLines(doc, o, [&](int32_t n, std::string_view line, uint32_t mask) {
    ASSERT_EQ(n, ++expected);
    ASSERT_EQ(line, "line " + std::to_string(n - 1));
    ASSERT_EQ(mask, line.back() == '7' ? 3u : 1u);
    sevens += mask == 3u;
  });
  EXPECT_EQ(count, 300000);
  EXPECT_EQ(expected, 300000);
  EXPECT_EQ(sevens, 30000);

  bool cancel = false;
  int pumps = 0;
  int32_t last = 0;
  EXPECT_THROW(set.RunLines(doc, o, [&](int32_t n, std::string_view, uint32_t) { last = n; },
                            [&] { cancel = ++pumps == 3; }, &cancel),
               EGrepCancel);
  EXPECT_GT(last, 0);
  EXPECT_LT(last, 300000 / 4);  // stopped within the first chunk
}

// A document read from a file: a read that fails ends the run with the
// source's error, whichever thread met it, and a file that shrank while it
// was read simply ends where its bytes end.
TEST(GrepSet, ADocumentReadInBlocksFailsWithItsErrorOrEndsWhereItsBytesEnd) {
  const std::string doc = BigDocument(300000);
  class Failing final : public ByteSource {
   public:
    Failing(std::string_view bytes, uint64_t failAt, bool shrink)
        : bytes_(bytes), failAt_(failAt), shrink_(shrink) {}
    uint64_t Size() const override { return bytes_.size(); }
    const std::string_view* Memory() const override { return nullptr; }
    size_t ReadAt(uint64_t offset, char* out, size_t size) const override {
      if (offset + size > failAt_ && !shrink_) throw FileError("cannot read");
      return testing::ReadOnlySource(bytes_.substr(0, shrink_ ? failAt_ : bytes_.size()))
          .ReadAt(offset, out, size);
    }

   private:
    std::string_view bytes_;
    uint64_t failAt_;
    bool shrink_;
  };
  TGrepSet set({"^line 1"});
  GrepScanOptions o;
  o.minChunkBytes = 256 * 1024;
  o.threads = 2;
  for (const uint64_t failAt : {uint64_t{1000}, doc.size() * 3 / 4}) {
    int32_t reported = 0;
    EXPECT_THROW(set.RunLines(Failing(doc, failAt, false), o,
                              [&](int32_t, std::string_view, uint32_t) { ++reported; }),
                 FileError)
        << "failing at " << failAt;
  }
  // Shrunk to its first 2000 lines (whole lines, then half of the next).
  const size_t shortSize = BigDocument(2000).size() + 4;
  std::vector<int32_t> lines;
  const int32_t count = set.RunLines(Failing(doc, shortSize, true), o,
                                     [&](int32_t n, std::string_view, uint32_t) { lines.push_back(n); });
  EXPECT_EQ(count, 2001);
  std::vector<int32_t> want;
  set.RunLines(doc.substr(0, shortSize), GrepScanOptions{},
               [&](int32_t n, std::string_view, uint32_t) { want.push_back(n); });
  EXPECT_EQ(lines, want);
  EXPECT_FALSE(lines.empty());
}

// The filter names bytes every match holds, so it only drops lines that
// cannot match; it stays off where the automaton settles lines at their start.
TEST(RequiredBytes, NeededBytesOfEachKindOfPattern) {
  struct Case {
    std::vector<std::string> patterns;
    bool filters;
    std::vector<std::string> mayMatch, cannot;
  };
  const Case cases[] = {
      {{".*x$"}, true, {"x", Sj("あx"), "\x82x"}, {"", Sj("あいう"), "yz"}},
      {{Sj("^●")}, false, {}, {}},                              // anchored
      {{"a|b"}, false, {}, {}},                                 // either byte alone
      {{"a*"}, false, {}, {}},                                  // may be absent
      {{"ab*c", "x+"}, true, {"a", "x"}, {"b", "c", "yz"}},     // one byte per pattern
      {{Sj("ソ")}, true, {"\x5C", Sj("表")}, {Sj("ア")}},       // its trail, rarer than its lead
      {{Sj("[ァ-ヶ]")}, true, {"\x83"}, {"abc"}},               // one lead for the whole class
      {{"(ab|cb)d"}, true, {"b"}, {"ac", "d"}},                // both alternatives need b
      {{"p", "q", "r", "s"}, false, {}, {}},                    // too many bytes to look for
  };
  for (const Case& c : cases) {
    std::vector<Syntax> syntaxes;
    for (const auto& p : c.patterns) syntaxes.push_back(ParsePatternOrThrow(p));
    const RequiredBytes required(syntaxes, CompilePatterns(syntaxes));
    ASSERT_EQ(!required.Empty(), c.filters) << c.patterns[0];
    for (const auto& line : c.mayMatch) EXPECT_TRUE(required.MayMatch(line)) << c.patterns[0];
    for (const auto& line : c.cannot) EXPECT_FALSE(required.MayMatch(line)) << c.patterns[0];
    // Long lines go through the vector search.
    for (const auto& line : c.cannot)
      EXPECT_FALSE(required.MayMatch(std::string(40, 'z') + line + std::string(40, 'z')) && c.filters)
          << c.patterns[0];
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The Constitution in code page 932: its chapter and article headings, found
// in one pass, against a plain line-by-line check of the same rules.
TEST(GrepSet, RealDocumentHeadings) {
  const std::string doc = ReadFile(KIVRA_TESTDATA_DIR "/kenpo-plain.sjis.txt");
  ASSERT_FALSE(doc.empty());
  const std::string chapter = Sj("第"), chapterEnd = Sj("章");
  const Hits hits = RunSet({Sj("^第[一二三四五六七八九十]+章"), Sj("^第[一二三四五六七八九十百]+条")}, doc);
  int chapters = 0, articles = 0;
  for (auto [n, m] : hits) {
    chapters += (m & 1) != 0;
    articles += (m & 2) != 0;
  }
  EXPECT_EQ(chapters, 11);
  EXPECT_EQ(articles, 103);
  // Every reported line number names a line that begins with 第.
  DocumentLines lines(doc);
  std::string_view line;
  size_t k = 0;
  while (lines.Next(line) && k < hits.size()) {
    if (lines.LineNo() != hits[k].first) continue;
    EXPECT_EQ(line.substr(0, chapter.size()), chapter) << lines.LineNo();
    ++k;
  }
  EXPECT_EQ(k, hits.size());
}

}  // namespace
}  // namespace kivra::test
