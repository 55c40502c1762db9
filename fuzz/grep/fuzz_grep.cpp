// Input: patterns separated by 0x01, then LF, then the document.
// Checks: no crash or hang; a rejected pattern's message is one of the fixed
// ones; a pattern set reports per line exactly what its patterns report one
// by one; a line fed to the automaton in pieces gives what it gives whole; a
// rejection says which pattern and where; on tiny inputs, the engine agrees
// with the reference backtracker.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grep/document_lines.h"
#include "grep/grep_messages.h"
#include "grep/line_automaton.h"
#include "grep/regex_compile.h"
#include "grep/regex_parse.h"
#include "grep/tgrep.h"
#include "tests/support/read_only_source.h"
#include "tests/support/reference_matcher.h"

namespace {

using kivra::EGrepError;
using kivra::GrepErrorCode;
using kivra::GrepErrorMessage;

void Check(bool ok) {
  if (!ok) std::abort();
}

bool IsFixedMessage(const std::string& what) {
  for (int c = 0; c <= static_cast<int>(GrepErrorCode::kExtraCharacters); ++c)
    if (what == GrepErrorMessage(static_cast<GrepErrorCode>(c))) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lf = input.find('\n');
  if (lf == std::string_view::npos) return 0;
  const std::string_view head = input.substr(0, lf);
  const std::string_view doc = input.substr(lf + 1);

  std::vector<std::string> patterns;
  for (size_t start = 0;;) {
    const size_t sep = head.find('\x01', start);
    patterns.emplace_back(head.substr(start, sep == std::string_view::npos ? sep : sep - start));
    if (sep == std::string_view::npos || patterns.size() == 8) break;
    start = sep + 1;
  }

  std::vector<std::set<int32_t>> single(patterns.size());
  std::string firstRejection;
  for (size_t i = 0; i < patterns.size(); ++i) {
    kivra::TGrep grep;
    try {
      grep.SetRegExp(patterns[i]);
    } catch (const EGrepError& e) {
      Check(IsFixedMessage(e.what()));
      if (firstRejection.empty()) firstRejection = e.what();
      // The reference parser recurses, so it only sees short patterns.
      Check(patterns[i].size() > 64 || kivra::test::RefParse(patterns[i]) == nullptr);
      continue;
    }
    const auto ref = patterns[i].size() <= 64 ? kivra::test::RefParse(patterns[i]) : nullptr;
    Check(patterns[i].size() > 64 || ref != nullptr);
    grep.OnMatch = [&](kivra::TGrep&, const kivra::RE_LineInfo_t& info) {
      Check(single[i].empty() || *single[i].rbegin() < info.LineNo);
      single[i].insert(info.LineNo);
    };
    grep.GrepText(doc);
    if (ref && patterns[i].size() <= 8 && doc.size() <= 12) {
      kivra::DocumentLines lines(doc);
      std::string_view line;
      while (lines.Next(line))
        Check(kivra::test::RefLineMatches(*ref, line) == (single[i].count(lines.LineNo()) == 1));
    }
  }

  try {
    kivra::TGrepSet set(patterns);
    Check(firstRejection.empty());
    std::vector<std::set<int32_t>> fromSet(patterns.size());
    set.Run(doc, [&](int32_t lineNo, uint32_t mask) {
      Check(mask != 0);
      for (size_t i = 0; i < patterns.size(); ++i)
        if (mask & (1u << i)) fromSet[i].insert(lineNo);
    });
    Check(fromSet == single);
    // Every way of walking the document reports the same lines: the plain
    // line splitter, chunks on threads with matches waiting one at a time,
    // and the prefix-first conversion (with a converter that changes
    // nothing); and all count the same lines.
    std::vector<kivra::GrepScanOptions> variants(6);
    variants[4].requiredBytesFilter = false;
    variants[4].firstByteFilter = false;
    // Read as a file is, through blocks of a few bytes, on two threads.
    variants[5].threads = 2;
    variants[5].minChunkBytes = 1 + doc.size() / 3;
    variants[5].blockBytes = 2 + doc.size() % 13;
    variants[0].vectorLineEnds = false;
    variants[0].threads = 1;
    variants[1].threads = 3;
    variants[1].minChunkBytes = 1 + doc.size() / 5;
    variants[1].maxWaitingMatches = 1;
    const auto same = [](std::string_view raw, std::string& out) { out.append(raw); };
    variants[2].toCp932 = same;
    variants[3].toCp932 = same;
    variants[3].convertPrefixFirst = false;
    variants[3].threads = 2;
    variants[3].minChunkBytes = 1;
    using Seen = std::vector<std::pair<int32_t, uint32_t>>;
    Seen first;
    int32_t firstCount = -1;
    const kivra::testing::ReadOnlySource asFile(doc);
    for (const auto& options : variants) {
      Seen seen;
      const auto onLine = [&](int32_t lineNo, std::string_view, uint32_t mask) {
        seen.emplace_back(lineNo, mask);
      };
      const int32_t count = &options == &variants[5] ? set.RunLines(asFile, options, onLine)
                                                     : set.RunLines(doc, options, onLine);
      if (firstCount < 0) {
        first = seen;
        firstCount = count;
        for (const auto& [lineNo, mask] : seen)
          for (size_t i = 0; i < patterns.size(); ++i)
            Check(((mask >> i) & 1u) == fromSet[i].count(lineNo));
      }
      Check(seen == first);
      Check(count == firstCount);
    }
    // A line fed in pieces (as a long converted one is) gives the mask it
    // gives whole.
    std::vector<kivra::Syntax> syntaxes;
    for (const std::string& p : patterns) syntaxes.push_back(kivra::ParsePatternOrThrow(p));
    kivra::LineAutomaton whole(kivra::CompilePatterns(syntaxes));
    kivra::LineAutomaton pieces(kivra::CompilePatterns(syntaxes));
    const size_t pieceBytes = 1 + doc.size() % 7;
    kivra::DocumentLines lines(doc);
    for (std::string_view line; lines.Next(line);) {
      kivra::LineAutomaton::Pieces run;
      pieces.BeginPieces(run);
      for (size_t at = 0; at < line.size(); at += pieceBytes) pieces.FeedPiece(run, line.substr(at, pieceBytes));
      Check(pieces.EndPieces(run) == whole.Match(line));
    }
  } catch (const EGrepError& e) {
    Check(e.what() == firstRejection);
    // The error says which pattern, and where in it.
    Check(e.place().has_value());
    Check(static_cast<size_t>(e.place()->patternIndex) < patterns.size());
    Check(e.place()->pattern == patterns[static_cast<size_t>(e.place()->patternIndex)]);
    Check(e.place()->offset <= e.place()->pattern.size());
    Check(e.what() == GrepErrorMessage(e.place()->code));
  }
  return 0;
}
