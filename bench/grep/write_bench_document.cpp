// Writes the benchmark document and its nine level patterns (one per line)
// to files, so other tools (GNU grep) can be timed on the same input:
//   write_bench_document <megabytes> <document file> <pattern file>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "bench_document.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <megabytes> <document file> <pattern file>\n", argv[0]);
    return 2;
  }
  const std::string doc = kivra::bench::MakeDocument(std::strtoul(argv[1], nullptr, 10) << 20);
  std::ofstream(argv[2], std::ios::binary) << doc;
  std::ofstream patterns(argv[3], std::ios::binary);
  for (const auto& p : kivra::bench::LevelPatterns()) patterns << p << '\n';
  return 0;
}
