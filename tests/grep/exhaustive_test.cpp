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
#include "tests/support/read_only_source.h"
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
    // A prefix that settles the line must settle it as the whole line does.
    LineAutomaton prefixes(CompilePatterns({ParsePatternOrThrow(pattern)}));
    for (size_t i = 0; i < lines.size(); ++i) {
      const bool want = RefLineMatches(*ref, lines[i]);
      for (size_t n = 0; n <= lines[i].size(); ++n) {
        uint32_t mask = 0;
        if (prefixes.MatchPrefix(std::string_view(lines[i]).substr(0, n), &mask)) {
          ASSERT_EQ(mask != 0, want) << "(prefix " << n << ") pattern " << Printable(pattern)
                                     << " line " << Printable(lines[i]);
        }
      }
      ASSERT_EQ(engine[i], want) << "pattern " << Printable(pattern) << " line "
                                 << Printable(lines[i]);
      ASSERT_EQ(nfa.Match(lines[i]) != 0, want)
          << "(no cache) pattern " << Printable(pattern) << " line " << Printable(lines[i]);
      // A line fed in pieces (as a long converted one is) gives what it
      // gives whole, with the DFA and without; the cut moves with the line.
      const std::string_view line = lines[i];
      {
        const size_t cut = line.empty() ? 0 : i % line.size();
        for (LineAutomaton* a : {&prefixes, &nfa}) {
          LineAutomaton::Pieces run;
          a->BeginPieces(run);
          a->FeedPiece(run, line.substr(0, cut));
          a->FeedPiece(run, line.substr(cut));
          ASSERT_EQ(a->EndPieces(run) != 0, want)
              << "(pieces cut at " << cut << (a == &nfa ? ", no cache" : "") << ") pattern "
              << Printable(pattern) << " line " << Printable(lines[i]);
        }
      }
    }
  }
  // Guards the generator itself: most three-token patterns are valid.
  EXPECT_GT(valid, 2000u);
}

std::vector<GrepScanOptions> ScanVariants() {
  std::vector<GrepScanOptions> out(6);
  out[5].requiredBytesFilter = false;
  out[5].firstByteFilter = false;
  out[0].vectorLineEnds = false;
  out[0].threads = 1;
  out[1].threads = 3;
  out[1].minChunkBytes = 1;
  out[1].maxWaitingMatches = 1;
  out[2].threads = 2;
  out[2].minChunkBytes = 1;
  out[2].vectorLineEnds = false;
  const auto same = [](std::string_view raw, std::string& out) { out.append(raw); };
  out[3].toCp932 = same;
  out[3].threads = 1;
  out[4].toCp932 = same;
  out[4].convertPrefixFirst = false;
  out[4].threads = 2;
  out[4].minChunkBytes = 1;
  return out;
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
    TGrepSet set(group);
    set.Run(document, [&](int32_t lineNo, uint32_t mask) { got[lineNo] = mask; });
    for (size_t i = 1; i <= lines.size(); ++i)
      ASSERT_EQ(got[i], want[i]) << "group from " << Printable(group[0]) << " line "
                                 << Printable(lines[i - 1]);
    // Every way of walking the document gives the same: the plain line
    // splitter, chunks on threads whose matches wait a few at a time, and
    // the prefix-first conversion (here with a converter that changes nothing).
    // Each also reading the document as a file is read, through a buffer
    // of a few bytes: lines and CR LF pairs cut by every block's end.
    const testing::ReadOnlySource asFile(document);
    for (GrepScanOptions options : ScanVariants()) {
      for (const bool fromFile : {false, true}) {
        std::vector<uint32_t> again(lines.size() + 1);
        const auto onLine = [&](int32_t lineNo, std::string_view, uint32_t mask) { again[lineNo] = mask; };
        options.blockBytes = 5 + first % 11;
        const int32_t count = fromFile ? set.RunLines(asFile, options, onLine)
                                       : set.RunLines(document, options, onLine);
        ASSERT_EQ(count, static_cast<int32_t>(lines.size()));
        ASSERT_EQ(again, got) << "group from " << Printable(group[0]) << " threads " << options.threads
                              << (options.requiredBytesFilter ? "" : " unfiltered")
                              << (options.toCp932 ? " converted" : "")
                              << (options.vectorLineEnds ? "" : " plain lines")
                              << (fromFile ? " read in blocks" : "");
      }
    }
  }
}

}  // namespace
}  // namespace kivra::test
