// Styles → outline-creation commands: one regular expression per level, plus
// the style settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/user_messages.h"

namespace kivra {

struct StyleState {
  std::vector<std::string> Memo1;  // the command list; entry 0 is the header
  bool TreeDiagramFlag = false;
  int32_t InitialLevel = 1;
  int32_t FixedLineNumber = 1;
  int32_t SelectedStyleIndex = -1;
  std::string SelectedStyleName;
};

// Whether selectedName is the pseudo-style that takes its mark from the
// search text ("文字列読み込み").
bool IsSearchTextStyle(const std::string& selectedName);

// A line that begins with "表題:" inside a style block ends that block (it
// adds no entry) and starts the next style, as the style list counts it.
// searchText (CP932) is the mark of the pseudo-style; empty keeps the
// previous commands.
void SelectStyle(StyleState& st, int selectedIndex,
                 const std::string& selectedName,
                 const std::string& systemFilePath, const std::string& searchText,
                 IUserMessages& messages);
void ReadStyleBlock(StyleState& st, const std::string& systemFilePath,
                    IUserMessages& messages);
// ReadStyleBlock over the system file's bytes (tests, fuzzing).
void ReadStyleBlockFromBytes(StyleState& st, const std::string& bytes,
                             IUserMessages& messages);

// Mark line → pattern. On an unpaired quote shows its message (under the
// always-on-top suspension) and returns an empty pattern.
std::string MarkToPattern(const std::string& mark, IUserMessages& messages);
std::string CaseInsensitiveLiteral(const std::string& text);

}  // namespace kivra
