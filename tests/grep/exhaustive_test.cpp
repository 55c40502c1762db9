// Every pattern of up to three tokens, over every line of up to four bytes of
// a tiny alphabet, against the reference backtracker. The bytes include a
// lead byte (0x83), a backslash (0x5C, the trail of "ソ" = 83 5C) and 'a'
// (the trail of 83 61), so texts hold double-byte characters whose trail
// looks like ASCII, lone lead bytes at the line end and before NUL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grep/line_automaton.h"
#include "grep/regex_compile.h"
#include "grep/regex_parse.h"
#include "grep/tgrep.h"
#include "tests/support/reference_matcher.h"

namespace kivra::test {
namespace {

const std::vector<std::string> kTokens = {
    "a", "b", "\\\\", "\x83\x5C", "\\x8361", "\\x83", ".", "[^a]", "[a-\\x835C]",
    "^", "$", "*", "+", "?", "|", "(", ")", "\\0",
};

std::vector<std::string> Patterns(size_t maxTokens) {
  std::vector<std::string> out{""};
  std::vector<std::string> layer{""};
  for (size_t n = 1; n <= maxTokens; ++n) {
    std::vector<std::string> next;
    for (const auto& p : layer)
      for (const auto& t : kTokens) next.push_back(p + t);
    out.insert(out.end(), next.begin(), next.end());
    layer = std::move(next);
  }
  return out;
}

std::vector<std::string> Lines(size_t maxBytes) {
  const std::string alphabet = std::string("ab\x5C\x83") + '\0';
  std::vector<std::string> out{""};
  std::vector<std::string> layer{""};
  for (size_t n = 1; n <= maxBytes; ++n) {
    std::vector<std::string> next;
    for (const auto& l : layer)
      for (char c : alphabet) next.push_back(l + c);
    out.insert(out.end(), next.begin(), next.end());
    layer = std::move(next);
  }
  return out;
}

std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      snprintf(buf, sizeof buf, "<%02X>", c);
      out += buf;
    }
  }
  return out;
}

TEST(Exhaustive, EngineAgreesWithBacktrackerOnEverySmallPattern) {
  const auto lines = Lines(4);
  std::string document;
  for (const auto& l : lines) document += l + "\n";

  size_t valid = 0;
  for (const auto& pattern : Patterns(3)) {
    const auto ref = RefParse(pattern);
    TGrep grep;
    bool accepted = true;
    try {
      grep.SetRegExp(pattern);
    } catch (const EGrepError&) {
      accepted = false;
    }
    ASSERT_EQ(accepted, ref != nullptr) << "pattern " << Printable(pattern);
    if (!accepted) continue;
    ++valid;

    std::vector<bool> engine(lines.size());
    grep.OnMatch = [&](TGrep&, const RE_LineInfo_t& info) {
      ASSERT_EQ(info.Line, lines[info.LineNo - 1]);
      engine[info.LineNo - 1] = true;
    };
    grep.GrepText(document);

    // The same program with no room for a DFA cache runs as a Thompson
    // simulation; it must agree too.
    LineAutomaton nfa(CompilePatterns({ParsePatternOrThrow(pattern)}), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
      const bool want = RefLineMatches(*ref, lines[i]);
      ASSERT_EQ(engine[i], want) << "pattern " << Printable(pattern) << " line "
                                 << Printable(lines[i]);
      ASSERT_EQ(nfa.Match(lines[i]) != 0, want)
          << "(no cache) pattern " << Printable(pattern) << " line " << Printable(lines[i]);
    }
  }
  // Guards the generator itself: most three-token patterns are valid.
  EXPECT_GT(valid, 2000u);
}

// Patterns run together report, per line, exactly what each reports alone.
TEST(Exhaustive, SetMasksEqualSingleRuns) {
  const auto lines = Lines(3);
  std::string document;
  for (const auto& l : lines) document += l + "\r\n";
  std::vector<std::string> valid;
  for (const auto& p : Patterns(2))
    if (RefParse(p)) valid.push_back(p);

  for (size_t first = 0; first < valid.size(); first += 7) {
    std::vector<std::string> group(valid.begin() + first,
                                   valid.begin() + std::min(first + 7, valid.size()));
    std::vector<uint32_t> want(lines.size() + 1);
    for (size_t k = 0; k < group.size(); ++k) {
      const auto ref = RefParse(group[k]);
      for (size_t i = 0; i < lines.size(); ++i)
        if (RefLineMatches(*ref, lines[i])) want[i + 1] |= 1u << k;
    }
    std::vector<uint32_t> got(lines.size() + 1);
    TGrepSet(group).Run(document, [&](int32_t lineNo, uint32_t mask) { got[lineNo] = mask; });
    for (size_t i = 1; i <= lines.size(); ++i)
      ASSERT_EQ(got[i], want[i]) << "group from " << Printable(group[0]) << " line "
                                 << Printable(lines[i - 1]);
  }
}

}  // namespace
}  // namespace kivra::test
