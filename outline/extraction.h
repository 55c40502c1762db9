// The extraction of a Start, from the acquired document to the tree texts:
// run the commands level by level, collect codes, sort and merge, read the
// heading texts, build the tree.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/user_messages.h"
#include "outline/outline_model.h"

namespace kivra {

// Reads a document file and applies the document rule (UTF-8 converted to
// CP932 in memory). Throws FileError.
std::string LoadDocument(const std::string& path);

struct ExtractionHooks {
  std::function<void(int level)> onLevel;  // the level being searched (lblLevel)
  std::function<void(int count)> onCount;  // item count after the merge (Label1)
  std::function<void()> pump;              // keeps the caller's events flowing
  const bool* cancel = nullptr;            // set to stop the grep
};

enum class ExtractionResult { Completed, NoMatch };

// Steps from the FixedEntry to BuildTreeTexts. `commands` are the lines of
// the command list (entry 0 the header). Throws EGrepError for a rejected
// pattern. The model keeps the previous outline's texts on NoMatch.
ExtractionResult RunExtraction(OutlineModel& m,
                               const std::vector<std::string>& commands,
                               const std::string& cp932Document,
                               IUserMessages& messages,
                               const ExtractionHooks& hooks = {});

void SortAndMergeCodes(OutlineModel& m, int32_t n);
// Returns the number of the last line read.
int32_t ReadHeadingTexts(OutlineModel& m, const std::string& cp932Document);
void BuildTreeTexts(OutlineModel& m);

}  // namespace kivra
