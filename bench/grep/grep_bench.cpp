// Throughput of the pattern engine on a generated document, in MB/s.
// The document size is KIVRA_BENCH_MB megabytes (default 32).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_document.h"
#include "grep/document_lines.h"
#include "grep/tgrep.h"

namespace {

// Built once, on the first call, and shared by the benchmarks. The shift turns megabytes into
// bytes, so 8 gives 8,388,608; a value that is no number reads as 0 and gives an empty document.
const std::string& Document() {
  static const std::string doc = [] {
    const char* mb = std::getenv("KIVRA_BENCH_MB");
    return kivra::bench::MakeDocument((mb ? std::strtoul(mb, nullptr, 10) : 32) << 20);
  }();
  return doc;
}

void RunSet(benchmark::State& state, const std::vector<std::string>& patterns,
            const std::string& doc) {
  // Built outside the timed loop, so the figures leave out the cost of preparing the patterns.
  kivra::TGrepSet set(patterns);
  int64_t lines = 0;
  for (auto _ : state) {
    // Restarted on each pass, so the counter reports one pass and does not grow with the iteration
    // count.
    lines = 0;
    set.Run(doc, [&](int32_t, uint32_t) { ++lines; });
    benchmark::DoNotOptimize(lines);
  }
  state.counters["matching_lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}

// Walks the lines without matching anything, a figure to hold the pattern runs against.
void BM_DocumentLinesOnly(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) {
    kivra::DocumentLines lines(doc);
    std::string_view line;
    while (lines.Next(line)) benchmark::DoNotOptimize(line);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}
BENCHMARK(BM_DocumentLinesOnly)->Unit(benchmark::kMillisecond);

void BM_AnchoredLiteral(benchmark::State& state) {
  RunSet(state, {kivra::bench::ToCp932("^●")}, Document());
}
BENCHMARK(BM_AnchoredLiteral)->Unit(benchmark::kMillisecond);

void BM_UnanchoredLiteral(benchmark::State& state) {
  RunSet(state, {kivra::bench::ToCp932("恵沢")}, Document());
}
BENCHMARK(BM_UnanchoredLiteral)->Unit(benchmark::kMillisecond);

void BM_ClassHeavy(benchmark::State& state) {
  // Matches, for example, "ソフトウェア表示の1999": a katakana run, then anything but 、 and 。, then a
  // digit.
  RunSet(state, {kivra::bench::ToCp932("[ァ-ヶ]+[^、。]*[０-９0-9]")}, Document());
}
BENCHMARK(BM_ClassHeavy)->Unit(benchmark::kMillisecond);

void BM_Pathological(benchmark::State& state) {
  // Both groups may repeat zero times, so the x in the phrase "ASCII text " is enough for a match.
  RunSet(state, {"(a|aa)*(b|c)*x"}, Document());
}
BENCHMARK(BM_Pathological)->Unit(benchmark::kMillisecond);

// One 10 MB line of 'a's, where a backtracking engine would never finish.
void BM_PathologicalLongLine(benchmark::State& state) {
  // Without an x nothing can match, though each pair of a's can be split in two ways.
  static const std::string line(10 << 20, 'a');
  RunSet(state, {"(a|aa)*(b|c)*x"}, line);
}
BENCHMARK(BM_PathologicalLongLine)->Unit(benchmark::kMillisecond);

void BM_NineLevelSet(benchmark::State& state) {
  RunSet(state, kivra::bench::LevelPatterns(), Document());
}
BENCHMARK(BM_NineLevelSet)->Unit(benchmark::kMillisecond);

// The same nine patterns one pass each, as a caller without sets would run them.
void BM_NineLevelSeparatePasses(benchmark::State& state) {
  const std::string& doc = Document();
  // The sets are prepared before timing starts, as in RunSet, so only the passes are compared.
  std::vector<std::unique_ptr<kivra::TGrepSet>> sets;
  for (const auto& p : kivra::bench::LevelPatterns())
    sets.push_back(std::make_unique<kivra::TGrepSet>(std::vector<std::string>{p}));
  for (auto _ : state) {
    int64_t lines = 0;
    for (auto& s : sets) s->Run(doc, [&](int32_t, uint32_t) { ++lines; });
    benchmark::DoNotOptimize(lines);
  }
  // Counts the document once per iteration although nine passes read it, so the rate compares
  // directly with BM_NineLevelSet.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}
BENCHMARK(BM_NineLevelSeparatePasses)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
