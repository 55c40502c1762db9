#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "grep/tgrep.h"
#include "jString/codec.h"
#include "outline/code_collector.h"
#include "outline/extraction.h"
#include "tests/support/recording_messages.h"

namespace kivra {
namespace {

using testing::RecordingMessages;

std::string Sjis(const std::string& utf8) { return Utf8ToCp932(utf8); }

const std::string kNineLevels = Sjis("Kivraの水準数は９までです。\r\n１０以上の水準は無視します。");
const std::string kNoMatch = Sjis("Kivraマークの該当行はありません");
const std::string kInterrupted = Sjis("検索中断しました");
const std::string kCut = Sjis("見出しが49,999項目を超えたため、アウトラインを49,999項目で打ち切りました。");

struct Item {
  int32_t line;
  int32_t level;
  std::string text;
  bool operator==(const Item&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Item& i) {
  return os << "{" << i.line << ", " << i.level << ", \"" << i.text << "\"}";
}

std::vector<Item> Items(const OutlineModel& m) {
  std::vector<Item> out;
  for (int32_t k = 1; k <= m.OutlineItemCount; ++k)
    out.push_back({m.OutlineCodes[k] / 10, m.ItemLevel(k), m.ItemTexts()[k]});
  return out;
}

// What every completed run leaves behind, whatever the document.
void ExpectCompletedInvariants(const OutlineModel& m) {
  EXPECT_GE(m.OutlineItemCount, 1);
  EXPECT_EQ(m.MatchCount, m.OutlineItemCount);
  EXPECT_EQ(m.OutlineCodes[0], 0);
  for (int32_t k = 1; k <= m.OutlineItemCount; ++k) {
    EXPECT_GE(m.ItemLevel(k), 1);
    EXPECT_LE(m.ItemLevel(k), m.MaxLevel);
    if (k > 1) {
      EXPECT_LT(m.OutlineCodes[k - 1] / 10, m.OutlineCodes[k] / 10);
    }
  }
}

class Extraction : public ::testing::Test {
 protected:
  // Model, messages and hooks persist between calls within one test, so a second Run starts from
  // the outline of the first.
  ExtractionResult Run(const std::vector<std::string>& commands, const std::string& doc) {
    return RunExtraction(model, commands, doc, messages, hooks);
  }
  OutlineModel model = [] {
    OutlineModel m;
    m.FixedLineNumber = 1;
    return m;
  }();
  RecordingMessages messages;
  ExtractionHooks hooks;
};

TEST_F(Extraction, LevelsAndMergeRules) {
  struct Case {
    const char* what;
    std::vector<std::string> commands;
    std::string doc;
    std::vector<Item> items;
  };
  // In the second case line bb matches ^b and ^bb, giving codes 22 and 24, and the smaller level
  // stays. In the fourth the empty and setting lines are passed over, so ^A is level 1 and ^B
  // level 2, although they stand fourth and seventh in the list.
  const std::vector<Case> cases = {
      {"deeper headings above shallower ones come out in line order",
       {"header", "^#[^#]", "^##"}, "T\r\n##b\r\nx\r\n#a\r\n##c",
       {{1, 1, "T"}, {2, 2, "##b"}, {4, 1, "#a"}, {5, 2, "##c"}}},
      {"a line matched by the level-2 and level-4 commands is one item of level 2",
       {"header", "^a", "^b", "^c", "^bb"}, "T\nbb\nbbb\nc",
       {{1, 1, "T"}, {2, 2, "bb"}, {3, 2, "bbb"}, {4, 3, "c"}}},
      {"the fixed line matched by the level-3 command stays one item of level 1",
       {"header", "^1", "^2", "^3"}, "3 title\n2 x\n3 y",
       {{1, 1, "3 title"}, {2, 2, "2 x"}, {3, 3, "3 y"}}},
      {"empty and setting lines use no level",
       {"header", "", Sjis("初階:2"), "^A", Sjis("枝図:"), "", "^B", Sjis("終了:")}, "T\nB\nA",
       {{1, 1, "T"}, {2, 2, "B"}, {3, 1, "A"}}},
      {"a match anywhere in the line selects it",
       {"header", Sjis("第[0-9０-９]+章")}, Sjis("題\r\n　第１章　総則\r\n本文\r\n付録 第2章"),
       {{1, 1, Sjis("題")}, {2, 1, Sjis("　第１章　総則")}, {4, 1, Sjis("付録 第2章")}}},
  };
  for (const auto& c : cases) {
    OutlineModel m;
    m.FixedLineNumber = 1;
    RecordingMessages msgs;
    ASSERT_EQ(RunExtraction(m, c.commands, c.doc, msgs), ExtractionResult::Completed) << c.what;
    EXPECT_EQ(Items(m), c.items) << c.what;
    EXPECT_TRUE(msgs.shown.empty()) << c.what;
    ExpectCompletedInvariants(m);
  }
}

TEST_F(Extraction, HeaderOnlyFindsNothingAndKeepsThePreviousOutline) {
  ASSERT_EQ(Run({"header", "^#"}, "T\n#a\n#b"), ExtractionResult::Completed);
  const auto before = Items(model);
  const auto treeBefore = model.TreeTexts()[2];

  for (const auto& commands : std::vector<std::vector<std::string>>{{"header"}, {"header", "^zzz"}}) {
    messages.shown.clear();
    EXPECT_EQ(Run(commands, "T\n#a\n#b"), ExtractionResult::NoMatch);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kNoMatch);
    EXPECT_EQ(messages.shown[0].mode, Topmost::Suspend);
    EXPECT_EQ(Items(model), before);
    EXPECT_EQ(model.TreeTexts()[2], treeBefore);
    // MatchCount is 1, for the fixed line's entry alone, while OutlineItemCount still covers the
    // three items T, #a and #b. The completed-run invariants therefore don't hold after NoMatch.
    EXPECT_EQ(model.MatchCount, 1);
    EXPECT_EQ(model.OutlineCodes[1], 11);
  }
}

TEST_F(Extraction, TwelveCommandLinesSearchNineLevelsAndSayItOnce) {
  std::vector<std::string> commands = {"header"};
  std::string doc = "T";
  // Twelve patterns with one line for each: a to i take levels 1 to 9, while j, k and l lie past
  // the last level and give no item.
  for (char c = 'a'; c <= 'l'; ++c) {
    commands.push_back(std::string("^") + c + "$");
    doc += std::string("\n") + c;
  }
  std::vector<int> levelsSeen;
  hooks.onLevel = [&](int level) { levelsSeen.push_back(level); };
  ASSERT_EQ(Run(commands, doc), ExtractionResult::Completed);

  EXPECT_EQ(messages.Count(kNineLevels), 1);
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].mode, Topmost::Suspend);
  EXPECT_EQ(levelsSeen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(model.CurrentGrepLevel, 9);
  ASSERT_EQ(model.OutlineItemCount, 10);  // the title and a..i
  for (int k = 2; k <= 10; ++k) EXPECT_EQ(model.ItemLevel(k), k - 1);
  EXPECT_EQ(model.ItemTexts()[10], "i");
  EXPECT_EQ(model.MaxLevel, 9);
}

TEST_F(Extraction, FixedLine) {
  struct Case {
    const char* what;
    int32_t fixed;
    std::string doc;
    std::vector<Item> items;
    int32_t fixedAfter;
  };
  // With 100 as the fixed line, its code 1001 sorts behind the matches and is dropped, since the
  // document has no such line. INT32_MAX times 10 doesn't fit in 32 bits, so that number is
  // lowered first and its entry then dropped the same way.
  const Case cases[] = {
      {"fixed line inside the document", 3, "a\n#b\nTitle\n#c", {{2, 1, "#b"}, {3, 1, "Title"}, {4, 1, "#c"}}, 3},
      {"document shorter than the fixed line: the matches alone", 100, "a\n#b\r\n#c", {{2, 1, "#b"}, {3, 1, "#c"}}, 100},
      {"the fixed line is the last line", 3, "#a\nb\nlast", {{1, 1, "#a"}, {3, 1, "last"}}, 3},
      {"a negative fixed line counts as the first", -4, "Title\n#a", {{1, 1, "Title"}, {2, 1, "#a"}}, 1},
      {"a fixed line of 0 counts as the first", 0, "Title\n#a", {{1, 1, "Title"}, {2, 1, "#a"}}, 1},
      {"a fixed line no code can name is held to the last one that can", INT32_MAX, "a\n#b",
       {{2, 1, "#b"}}, kMaxCodeLine},
  };
  for (const auto& c : cases) {
    OutlineModel m;
    m.FixedLineNumber = c.fixed;
    RecordingMessages msgs;
    ASSERT_EQ(RunExtraction(m, {"header", "^#"}, c.doc, msgs), ExtractionResult::Completed) << c.what;
    EXPECT_EQ(Items(m), c.items) << c.what;
    // The run writes the number it used back to the model: -4 and 0 become 1, while 100 stays
    // although the document is shorter.
    EXPECT_EQ(m.FixedLineNumber, c.fixedAfter) << c.what;
    EXPECT_EQ(m.OutlineCodes[m.OutlineItemCount + 1], -1) << c.what;
    ExpectCompletedInvariants(m);
  }
}

TEST_F(Extraction, HooksSeeTheLevelsAndTheMergedCount) {
  std::vector<int> levels, counts;
  hooks.onLevel = [&](int level) { levels.push_back(level); };
  hooks.onCount = [&](int count) { counts.push_back(count); };
  model.FixedLineNumber = 50;  // beyond the end: counted after the merge, dropped later
  ASSERT_EQ(Run({"header", "^#", "^##"}, "#a\n##b\nc"), ExtractionResult::Completed);
  EXPECT_EQ(levels, (std::vector<int>{1, 2}));
  EXPECT_EQ(counts, (std::vector<int>{3}));
  EXPECT_EQ(model.OutlineItemCount, 2);
}

TEST_F(Extraction, MaxLevelIsTheDeepestLevelFound) {
  ASSERT_EQ(Run({"header", "^#[^#]", "^##", "^###", "^zzz"}, "T\n##a\n#b"), ExtractionResult::Completed);
  // Four levels were searched, but ^### and ^zzz found nothing, so the depth comes from the items
  // and not from the number of patterns.
  EXPECT_EQ(model.MaxLevel, 2);
  // Column 1 is a bar because #b follows at level 1; the item's own column is a corner because no
  // other level-2 item follows.
  EXPECT_EQ(model.TreeTexts()[2], "\x84\xAB\x84\xAF##a");  // ┃┗
}

TEST_F(Extraction, RejectedPatternAbandonsTheRunAndKeepsTheOutline) {
  ASSERT_EQ(Run({"header", "^#"}, "T\n#a"), ExtractionResult::Completed);
  const auto before = Items(model);
  // The patterns on both sides of the bad one have matches here, so an outline changed halfway
  // would show. The exception reaches the caller without a message.
  EXPECT_THROW(Run({"header", "^#", "a(b", "^c"}, "T\n#a\nc"), EGrepError);
  EXPECT_EQ(Items(model), before);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Extraction, CancelledSearchSaysSoAndKeepsWhatWasFound) {
  // The pump runs now and then while the document is read; the cancel it
  // sets stops the search, and the headings found before it make the outline.
  std::string doc = "T\n#a\n";
  while (doc.size() < 400'000) doc += "body text line\n";
  // This heading lies past the point where the search stops; an item for it would mean that the
  // cancel was ignored.
  doc += "#z\n";
  bool cancel = false;
  hooks.cancel = &cancel;
  hooks.pump = [&] { cancel = true; };
  EXPECT_EQ(Run({"header", "^#"}, doc), ExtractionResult::Completed);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, kInterrupted);
  EXPECT_EQ(messages.shown[0].mode, Topmost::Keep);
  EXPECT_EQ(Items(model), (std::vector<Item>{{1, 1, "T"}, {2, 1, "#a"}}));
}

// Documents with many heading lines: odd lines "#", even lines "@".
std::string AlternatingDocument(int lines) {
  std::string doc;
  doc.reserve(lines * 4);
  for (int i = 1; i <= lines; ++i) doc += i % 2 ? "#\r\n" : "@\r\n";
  return doc;
}

TEST_F(Extraction, TableLimitCutsTheLaterCodesAndSaysSo) {
  // Level 1 finds 30,000 lines, level 2 another 30,000: after the FixedEntry
  // and level 1 there is room for 19,998 codes of level 2, taken in line
  // order, as a level-by-level search would have appended them.
  ASSERT_EQ(Run({"header", "^#", "^@"}, AlternatingDocument(60000)), ExtractionResult::Completed);
  EXPECT_EQ(messages.Count(kCut), 1);
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].mode, Topmost::Suspend);
  // Before merging, the table holds 1 + 30000 + 19998 = 49,999 codes; the fixed entry and the
  // level-1 match are both 11 and become one item.
  ASSERT_EQ(model.OutlineItemCount, 30000 + 19998);  // the FixedEntry merged into line 1
  int32_t level1 = 0, lastLevel2Line = 0;
  for (int32_t k = 1; k <= model.OutlineItemCount; ++k) {
    if (model.ItemLevel(k) == 1) ++level1;
    else lastLevel2Line = model.OutlineCodes[k] / 10;
  }
  EXPECT_EQ(level1, 30000);
  EXPECT_EQ(lastLevel2Line, 2 * 19998);
  EXPECT_EQ(model.ItemTexts()[model.OutlineItemCount], "#");
  ExpectCompletedInvariants(model);
}

TEST_F(Extraction, TableLimitBoundary) {
  struct Case { int headings; bool cut; int32_t items; };
  // The title line matches nothing; every other line is a heading.
  const Case cases[] = {{kMaxCollectedCodes - 1, false, kMaxCollectedCodes},
                        {kMaxCollectedCodes, true, kMaxCollectedCodes}};
  for (const auto& c : cases) {
    std::string doc = "title\n";
    for (int i = 0; i < c.headings; ++i) doc += "#h\n";
    OutlineModel m;
    m.FixedLineNumber = 1;
    RecordingMessages msgs;
    ASSERT_EQ(RunExtraction(m, {"header", "^#"}, doc, msgs), ExtractionResult::Completed);
    EXPECT_EQ(msgs.Count(kCut), c.cut ? 1 : 0) << c.headings;
    EXPECT_EQ(m.OutlineItemCount, c.items) << c.headings;
    EXPECT_EQ(m.OutlineCodes[m.OutlineItemCount] / 10, kMaxCollectedCodes) << c.headings;
    ExpectCompletedInvariants(m);
  }
}

TEST(CodeCollector, LinesBeyondTheCodeRangeAreLeftOutAndReported) {
  CodeCollector c(2);
  c.AddLine(5, 0b11);
  c.AddLine(kMaxCodeLine, 0b10);
  EXPECT_FALSE(c.LineBeyondCodeRange());
  c.AddLine(kMaxCodeLine + 1, 0b01);
  EXPECT_TRUE(c.LineBeyondCodeRange());
  OutlineModel m;
  // The given entry 11 comes first and the three codes within range follow; the line past
  // kMaxCodeLine adds none.
  ASSERT_EQ(c.WriteCodes(m, 11), 4);
  EXPECT_EQ(m.OutlineCodes[2], 51);
  EXPECT_EQ(m.OutlineCodes[3], 52);
  EXPECT_EQ(m.OutlineCodes[4], kMaxCodeLine * 10 + 2);
  EXPECT_FALSE(c.Overflowed());
}

}  // namespace
}  // namespace kivra
