// Throughput of the UTF-8 ⇄ CP932 codec in MB/s of input, on the test
// documents, on one of them repeated to 4 MB, and on a generated document of KIVRA_BENCH_MB megabytes
// (default 4) that mixes every CP932 double-byte character, ASCII words and
// half-width katakana in lines of random length.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "jString/codec.h"
#include "jString/jstring.h"

namespace {

// Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty string.
std::string ReadTestData(const std::string& name) {
  std::ifstream in(std::string(KIVRA_TESTDATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every assigned CP932 double-byte character, as CP932 bytes.
std::vector<std::string> DoubleByteCharacters() {
  std::vector<std::string> chars;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!kivra::IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string c{static_cast<char>(lead), static_cast<char>(trail)};
      // The three bytes are U+FFFD in UTF-8, the replacement character; a pair that converts to
      // just that is left out.
      if (kivra::Cp932ToUtf8(c) != "\xEF\xBF\xBD") chars.push_back(c);
    }
  }
  return chars;
}

// Built once and kept, since the library may call a benchmark function several times while it
// settles the iteration count.
const std::string& GeneratedCp932() {
  static const std::string doc = [] {
    const char* mb = std::getenv("KIVRA_BENCH_MB");
    const size_t size = (mb ? std::strtoul(mb, nullptr, 10) : 4) << 20;
    const std::vector<std::string> wide = DoubleByteCharacters();
    // The standard fixes this generator's sequence for a given seed, but not the results of its
    // distribution classes; taking remainders keeps the picks the same with any standard library.
    std::mt19937 random(20261216);
    std::string text;
    // A line has at most 60 picks of up to two bytes and a line feed, 121 bytes, so the text never
    // outgrows the reserve.
    text.reserve(size + 256);
    while (text.size() < size) {
      const int length = static_cast<int>(random() % 60) + 1;
      for (int i = 0; i < length; ++i) {
        // Of the 20 values, 0 to 13 give a double-byte character (70%), 14 to 18 a letter (25%)
        // and 19 a half-width kana (5%).
        const unsigned kind = random() % 20;
        if (kind < 14) {
          text += wide[random() % wide.size()];
        } else if (kind < 19) {
          text += static_cast<char>('a' + random() % 26);
          // A space follows one letter in four on average, which breaks the letters into words.
          if (random() % 4 == 0) text += ' ';
        } else {
          // Gives 0xB1 to 0xD8, inside the single-byte katakana range of CP932, so no lead byte
          // can arise here.
          text += static_cast<char>(0xB1 + random() % 40);  // half-width kana
        }
      }
      text += '\n';
    }
    return text;
  }();
  return doc;
}

const std::string& GeneratedUtf8() {
  // Holds the same characters as the CP932 text but more bytes: a kanji grows from two to three
  // and a half-width kana from one to three. Rates per input byte of the two directions therefore
  // do not cover equal numbers of characters.
  static const std::string doc = kivra::Cp932ToUtf8(GeneratedCp932());
  return doc;
}

// The test document repeated to a few megabytes: long runs of kanji and
// kana between short ASCII stretches, as in real text.
const std::string& RepeatedDocument(const std::string& name) {
  static std::map<std::string, std::string> docs;
  // A new name gets an empty entry, which the test below takes as not yet filled. References into
  // a map stay valid when other names are added.
  std::string& doc = docs[name];
  if (doc.empty()) {
    // Whole copies are appended until 4,194,304 bytes are reached, so no character is cut in two.
    // The test for an empty file keeps the loop from running for ever.
    const std::string one = ReadTestData(name);
    while (!one.empty() && doc.size() < (size_t{4} << 20)) doc += one;
  }
  return doc;
}

template <class Convert>
void Run(benchmark::State& state, const std::string& input, Convert convert) {
  size_t outSize = 0;
  for (auto _ : state) {
    // The result is created and destroyed within the iteration, so its allocation is part of the
    // measured time.
    const std::string out = convert(input);
    outSize = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["input_bytes"] = static_cast<double>(input.size());
  state.counters["output_bytes"] = static_cast<double>(outSize);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * input.size());
}

void BM_Utf8ToCp932_File(benchmark::State& state, const char* name) {
  // The file is read before Run starts its timed loop, and the temporary string lives until Run
  // returns.
  Run(state, ReadTestData(name), [](const std::string& s) { return kivra::Utf8ToCp932(s); });
}
void BM_Cp932ToUtf8_File(benchmark::State& state, const char* name) {
  Run(state, ReadTestData(name), [](const std::string& s) { return kivra::Cp932ToUtf8(s); });
}
void BM_DocumentToCp932_File(benchmark::State& state, const char* name) {
  Run(state, ReadTestData(name), [](const std::string& s) { return kivra::DocumentToCp932(s); });
}

void BM_Utf8ToCp932_Generated(benchmark::State& state) {
  // The first use generates the document here, while the arguments are evaluated, so that work
  // stays out of the timing.
  Run(state, GeneratedUtf8(), [](const std::string& s) { return kivra::Utf8ToCp932(s); });
}
void BM_Cp932ToUtf8_Generated(benchmark::State& state) {
  Run(state, GeneratedCp932(), [](const std::string& s) { return kivra::Cp932ToUtf8(s); });
}
void BM_DocumentToCp932_Generated(benchmark::State& state) {
  Run(state, GeneratedUtf8(), [](const std::string& s) { return kivra::DocumentToCp932(s); });
}

void BM_Utf8ToCp932_Repeated(benchmark::State& state) {
  Run(state, RepeatedDocument("kenpo-md.utf8.txt"),
      [](const std::string& s) { return kivra::Utf8ToCp932(s); });
}
void BM_Cp932ToUtf8_Repeated(benchmark::State& state) {
  Run(state, RepeatedDocument("kenpo-md.sjis.txt"),
      [](const std::string& s) { return kivra::Cp932ToUtf8(s); });
}
void BM_DocumentToCp932_Repeated(benchmark::State& state) {
  Run(state, RepeatedDocument("kenpo-md.utf8.txt"),
      [](const std::string& s) { return kivra::DocumentToCp932(s); });
}

}  // namespace

// The middle argument only labels the result, as in BM_Utf8ToCp932_File/kenpo_plain; the last one
// is passed on as the file name.
BENCHMARK_CAPTURE(BM_Utf8ToCp932_File, kenpo_plain, "kenpo-plain.utf8.txt");
BENCHMARK_CAPTURE(BM_Utf8ToCp932_File, kenpo_md, "kenpo-md.utf8.txt");
BENCHMARK_CAPTURE(BM_Cp932ToUtf8_File, kenpo_plain, "kenpo-plain.sjis.txt");
BENCHMARK_CAPTURE(BM_Cp932ToUtf8_File, kenpo_md, "kenpo-md.sjis.txt");
// This conversion is run on both the UTF-8 and the sjis file, so the two kinds of input can be
// compared.
BENCHMARK_CAPTURE(BM_DocumentToCp932_File, kenpo_plain_utf8, "kenpo-plain.utf8.txt");
BENCHMARK_CAPTURE(BM_DocumentToCp932_File, kenpo_plain_sjis, "kenpo-plain.sjis.txt");
BENCHMARK(BM_Utf8ToCp932_Repeated);
BENCHMARK(BM_Cp932ToUtf8_Repeated);
BENCHMARK(BM_DocumentToCp932_Repeated);
BENCHMARK(BM_Utf8ToCp932_Generated);
BENCHMARK(BM_Cp932ToUtf8_Generated);
BENCHMARK(BM_DocumentToCp932_Generated);

BENCHMARK_MAIN();
