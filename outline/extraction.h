// The extraction of a Start, from the acquired document to the tree texts:
// run the commands level by level, collect codes, sort and merge, read the
// heading texts, build the tree.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/user_messages.h"
#include "grep/tgrep.h"
#include "outline/document.h"
#include "outline/outline_model.h"

namespace kivra {

// Reads a document file and applies the document rule (UTF-8 converted to
// CP932 in memory). Throws FileError.
std::string LoadDocument(const std::string& path);

// How a document is searched: a UTF-8 one converts a line (or its first
// characters) only when the automaton reads it.
GrepScanOptions ScanOptionsFor(const Document& doc);

// All levels are searched in one pass over the document: onLevel is called
// for levels 1..n as their commands join the search, before the pass.
struct ExtractionHooks {
  std::function<void(int level)> onLevel;  // the level being searched
  std::function<void(int count)> onCount;  // item count after the merge
  std::function<void()> pump;              // keeps the caller's events flowing
  // Set (from the pump) to stop the search: "検索中断しました" is shown and the
  // outline is built from the headings found before the stop.
  const bool* cancel = nullptr;
};

enum class ExtractionResult { Completed, NoMatch };

// Steps from the FixedEntry to BuildTreeTexts. `commands` are the lines of
// the command list (entry 0 the header). Throws EGrepError for a rejected
// pattern. The model keeps the previous outline's texts on NoMatch.
// FixedLineNumber is held to 1..kMaxCodeLine. Codes beyond the table's
// kMaxCollectedCodes are left out, in the order a level-by-level search would
// have appended them (the deepest levels' last lines first), with a message.
ExtractionResult RunExtraction(OutlineModel& m,
                               const std::vector<std::string>& commands,
                               const std::string& cp932Document,
                               IUserMessages& messages,
                               const ExtractionHooks& hooks = {});
// The same over a document in either encoding (see Document): a UTF-8 one
// gives the outline its CP932 conversion would.
ExtractionResult RunExtraction(OutlineModel& m,
                               const std::vector<std::string>& commands,
                               const Document& document,
                               IUserMessages& messages,
                               const ExtractionHooks& hooks = {});

void SortAndMergeCodes(OutlineModel& m, int32_t n);
// Each item's text read from the document (in CP932) after the search, up to
// the last item's line; returns the number of the last line read.
int32_t ReadHeadingTexts(OutlineModel& m, const Document& doc);
int32_t ReadHeadingTexts(OutlineModel& m, const std::string& cp932Document);
void BuildTreeTexts(OutlineModel& m);

}  // namespace kivra
