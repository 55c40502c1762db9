// RunExtraction: from the command list and the document to a finished
// outline (codes, texts, tree texts, levels).
//
// All levels are searched in one pass over the document (a TGrepSet holds the
// nine patterns at most); the collector then writes the codes in the order a
// level-by-level search would have appended them, so the table limit cuts the
// same codes either way.
#include "outline/extraction.h"

#include <algorithm>

#include "grep/tgrep.h"
#include "jString/codec.h"
#include "outline/code_collector.h"
#include "outline/level_commands.h"
#include "config/messages.h"

namespace kivra {

GrepScanOptions ScanOptionsFor(const Document& doc) {
  GrepScanOptions options;
  if (doc.encoding() == Document::Encoding::kUtf8)
    options.toCp932 = [](std::string_view raw, std::string& out) { AppendUtf8AsCp932(raw, out); };
  return options;
}

namespace {

// Runs the pass; false when it was cancelled (what was found before stays).
// *lineCount is the document's number of lines when it was not.
bool SearchAllLevels(const std::vector<std::string>& patterns, const Document& doc,
                     CodeCollector& collector, const ExtractionHooks& hooks, int32_t* lineCount) {
  TGrepSet set(patterns);  // a rejected pattern throws here, before any search
  try {
    *lineCount = set.RunLines(
        doc, ScanOptionsFor(doc),
        [&collector](int32_t lineNo, std::string_view line, uint32_t mask) {
          collector.AddLine(lineNo, mask, line);
        },
        hooks.pump, hooks.cancel);
  } catch (const EGrepCancel&) {
    return false;
  }
  return true;
}

// Drops the FixedEntry when the document ends before its line; it then sorts
// last. Returns whether it was dropped.
bool DropFixedEntryBeyondEnd(OutlineModel& m, int32_t lastLineRead) {
  const int32_t n = m.OutlineItemCount;
  if (lastLineRead >= m.FixedLineNumber || n < 1) return false;
  if (m.OutlineCodes[n] / 10 != m.FixedLineNumber) return false;
  m.OutlineItemCount = n - 1;
  m.OutlineCodes[n] = -1;  // the end marker follows the last item again
  return true;
}

}  // namespace

ExtractionResult RunExtraction(OutlineModel& m,
                               const std::vector<std::string>& commands,
                               const std::string& cp932Document,
                               IUserMessages& messages,
                               const ExtractionHooks& hooks) {
  return RunExtraction(m, commands, Document::ViewCp932(cp932Document), messages, hooks);
}

ExtractionResult RunExtraction(OutlineModel& m,
                               const std::vector<std::string>& commands,
                               const Document& document,
                               IUserMessages& messages,
                               const ExtractionHooks& hooks) {
  // A negative or zero fixed line would give codes of line 0 or below, which
  // the merge and the text reading cannot place; too large a one cannot be
  // encoded.
  m.FixedLineNumber = std::clamp<int32_t>(m.FixedLineNumber, 1, kMaxCodeLine);
  const int32_t fixedEntry = MakeOutlineCode(m.FixedLineNumber, 1);
  m.CurrentGrepLevel = 0;
  m.Utf8ItemTexts.clear();  // a previous document's headings must not outlive it
  m.MatchCount = 1;
  m.OutlineCodes[1] = fixedEntry;

  if (document.ReadAsCp932Although())
    messages.ShowMessage(Message(Msg::kReadAsCp932), Topmost::Suspend);

  const LevelCommands levels = SelectLevelCommands(commands);
  CodeCollector collector(static_cast<int>(levels.patterns.size()),
                          [&document](std::string_view line) { return document.HeadingPart(line); });
  // Without a search (no level commands) the pass that counts lines is
  // that of the texts below.
  int32_t lineCount = -1;
  if (!levels.patterns.empty()) {
    for (size_t i = 0; i < levels.patterns.size(); ++i) {
      m.CurrentGrepLevel = static_cast<int32_t>(i) + 1;
      if (hooks.onLevel) hooks.onLevel(m.CurrentGrepLevel);
    }
    if (!SearchAllLevels(levels.patterns, document, collector, hooks, &lineCount))
      messages.ShowMessage(Message(Msg::kSearchInterrupted), Topmost::Keep);
  }
  if (levels.moreThanNineLevels) messages.ShowMessage(Message(Msg::kAtMostNineLevels), Topmost::Suspend);

  m.MatchCount = collector.WriteCodes(m, fixedEntry);
  if (collector.Overflowed()) messages.ShowMessage(Message(Msg::kOutlineCut), Topmost::Suspend);
  if (collector.LineBeyondCodeRange())
    messages.ShowMessage(Message(Msg::kLineBeyondCodeRange), Topmost::Suspend);

  if (m.MatchCount == 1) {
    messages.ShowMessage(Message(Msg::kNoMatchingLine), Topmost::Suspend);
    return ExtractionResult::NoMatch;
  }

  m.MaxLevel = m.CurrentGrepLevel;
  SortAndMergeCodes(m, m.MatchCount);
  m.MatchCount = m.OutlineItemCount;
  if (hooks.onCount) hooks.onCount(m.OutlineItemCount);

  // The texts were kept during the pass; after a cancel, or with nothing
  // searched, the document's end is unknown and they are read as before.
  const int32_t lastLineRead = lineCount >= 0 ? collector.WriteTexts(m, document, lineCount)
                                              : ReadHeadingTexts(m, document);
  DropFixedEntryBeyondEnd(m, lastLineRead);
  m.MatchCount = m.OutlineItemCount;

  BuildTreeTexts(m);
  return ExtractionResult::Completed;
}

}  // namespace kivra
