// A generated code page 932 document for the benchmarks: body lines of kana,
// kanji and ASCII with CR LF ends, and now and then a heading of one of the
// shapes the styles look for. Deterministic, so figures compare across runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kivra::bench {

std::string MakeDocument(size_t bytes);

// UTF-8 text in code page 932.
std::string ToCp932(std::string_view utf8);

// Nine level patterns like those of a real style.
std::vector<std::string> LevelPatterns();

}  // namespace kivra::bench
