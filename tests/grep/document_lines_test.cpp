// How documents are cut into lines, and that the grep numbers lines the same
// way for every kind of line end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grep/document_lines.h"
#include "grep/tgrep.h"

namespace kivra::test {
namespace {

struct LinesCase {
  const char* name;
  std::string document;
  std::vector<std::string> lines;
};

std::vector<std::string> Cut(std::string_view doc) {
  DocumentLines lines(doc);
  std::vector<std::string> out;
  std::string_view line;
  while (lines.Next(line)) {
    out.emplace_back(line);
    EXPECT_EQ(lines.LineNo(), static_cast<int32_t>(out.size()));
  }
  EXPECT_FALSE(lines.Next(line));  // stays at the end
  return out;
}

const std::vector<LinesCase>& Cases() {
  static const std::vector<LinesCase> cases = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lone cr", "a\rb\r", {"a", "b"}},
      {"lone lf", "a\nb\n", {"a", "b"}},
      {"mixed", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"lf cr is two ends", "a\n\rb", {"a", "", "b"}},
      {"cr cr lf", "a\r\r\nb", {"a", "", "b"}},
      {"no final end", "a\r\nb", {"a", "b"}},
      {"empty lines", "\r\n\r\na\r\n\n", {"", "", "a", ""}},
      {"empty document", "", {}},
      {"only an end", "\r\n", {""}},
      {"eof byte", "a\r\nb\x1A" "c\r\nd", {"a", "b"}},
      {"eof byte first", "\x1A" "a", {}},
      {"eof after end", "a\r\n\x1A\r\n", {"a"}},
      {"cr before eof", "a\r\x1A\n", {"a"}},
      {"nul inside", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
  };
  return cases;
}

TEST(DocumentLines, CutsAtEveryKindOfLineEnd) {
  for (const auto& c : Cases()) EXPECT_EQ(Cut(c.document), c.lines) << c.name;
}

TEST(DocumentLines, GrepNumbersLinesTheSameWay) {
  for (const auto& c : Cases()) {
    TGrep grep;  // the empty pattern selects every line
    std::vector<std::string> seen;
    grep.OnMatch = [&](TGrep&, const RE_LineInfo_t& info) {
      EXPECT_EQ(info.LineNo, static_cast<int32_t>(seen.size()) + 1) << c.name;
      seen.emplace_back(info.Line);
    };
    grep.GrepText(c.document);
    EXPECT_EQ(seen, c.lines) << c.name;
  }
}

TEST(DocumentLines, LongDocumentWithoutCarriageReturns) {
  // Each line end is found once: a document of LFs only must not rescan the
  // rest for a CR per line (this test takes seconds if it does).
  std::string doc;
  for (int i = 0; i < 200000; ++i) doc += "line\n";
  DocumentLines lines(doc);
  std::string_view line;
  int n = 0;
  while (lines.Next(line)) ASSERT_EQ(line, "line") << ++n;
  EXPECT_EQ(lines.LineNo(), 200000);
}

}  // namespace
}  // namespace kivra::test
