/*
 * Checks how a style block of the system file becomes a command list with settings, and how
 * choosing a style fills the same state from the file or from the search text. The first tests
 * pass bytes straight to the block reader; the SelectStyleTest ones write a real file and go
 * through SelectStyle. Both compare Memo1, the settings and the messages shown, since a bad mark
 * is reported there while reading continues.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/kivra_error.h"
#include "config/styles.h"
#include "tests/config/sys_fixture.h"

namespace kivra {
namespace {

using testing::RecordingMessages;
using testing::Sj;
using testing::SjList;
using testing::SysBytes;

StyleState ReadStyle(const std::string& bytes, int index,
                     RecordingMessages& messages) {
  StyleState st;
  st.SelectedStyleIndex = index;
  ReadStyleBlockFromBytes(st, bytes, messages);
  return st;
}

TEST(ReadStyleBlock, CommandListsAndSettings) {
  struct Case {
    const char* what;
    std::string bytes;
    int index;
    std::vector<std::string> commands;
    bool tree;
    int32_t initial;
    int32_t fixed;
  };
  // The five marks that a single 知子 line expands to, in this order.
  const std::vector<std::string> chiko =
      SjList({"^●", "^◎", "^○", "^◆", "^◇"});
  // Joins three lists into one; head is taken by value, so it can be extended and returned.
  auto with = [](std::vector<std::string> head, const std::vector<std::string>& mid,
                 std::vector<std::string> tail) {
    head.insert(head.end(), mid.begin(), mid.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // The index counts title lines from 0. Title, marks and end line become entries, while setting
  // lines only change the settings. In the 知子 row the title, five expanded marks, two written
  // marks and the end line make nine entries. "初階:3段" gives level 3, as the number at the start of
  // the value counts.
  const Case cases[] = {
      {"settings give no entries",
       SysBytes({"表題:記号見出し", "枝図:", "初階:2", "固行:3", "^●", "^'a'", "終了:"}),
       0, SjList({"表題:記号見出し", "^●", "^([Aa])", "終了:"}), true, 2, 3},
      {"second style by index, after a comment",
       SysBytes({"表題:A", "^●", "終了:", "注釈", "表題:B", "^○", "終了:"}),
       1, SjList({"表題:B", "^○", "終了:"}), false, 1, 1},
      {"only the end line",
       SysBytes({"表題:A", "終了:"}), 0, SjList({"表題:A", "終了:"}), false, 1, 1},
      {"empty lines give empty entries",
       SysBytes({"表題:A", "^●", "", "^○", "終了:"}),
       0, SjList({"表題:A", "^●", "", "^○", "終了:"}), false, 1, 1},
      {"知子 line then two marks: seven marks",
       SysBytes({"表題:T", "知子", "^■", "^□", "終了:"}),
       0, with(SjList({"表題:T"}), chiko, SjList({"^■", "^□", "終了:"})), false, 1, 1},
      {"fixed line 0 becomes 1, empty initial level is 0",
       SysBytes({"表題:A", "固行:0", "初階:", "終了:"}),
       0, SjList({"表題:A", "終了:"}), false, 0, 1},
      {"last setting wins",
       SysBytes({"表題:A", "初階:2", "初階:3段", "固行:5", "固行:6", "終了:"}),
       0, SjList({"表題:A", "終了:"}), false, 3, 6},
      {"block without end runs to the end of the file",
       SysBytes({"表題:A", "^●", "^○"}), 0, SjList({"表題:A", "^●", "^○"}), false, 1, 1},
      {"a title line closes the block and starts the next style",
       SysBytes({"表題:A", "^●", "表題:B", "^○", "終了:"}),
       0, SjList({"表題:A", "^●"}), false, 1, 1},
      {"... which has its own index",
       SysBytes({"表題:A", "^●", "表題:B", "^○", "終了:"}),
       1, SjList({"表題:B", "^○", "終了:"}), false, 1, 1},
      {"index past the last title: the last line of the file",
       SysBytes({"表題:A", "^●", "終了:", "後書き"}), 3, SjList({"後書き"}), false, 1, 1},
      {"title setting keys need their colon",
       SysBytes({"表題:A", "枝図", "初階：2", "終了:"}),
       0, SjList({"表題:A", "枝図", "初階：2", "終了:"}), false, 1, 1},
  };
  for (const auto& c : cases) {
    RecordingMessages messages;
    const StyleState st = ReadStyle(c.bytes, c.index, messages);
    EXPECT_EQ(st.Memo1, c.commands) << c.what;
    EXPECT_EQ(st.TreeDiagramFlag, c.tree) << c.what;
    EXPECT_EQ(st.InitialLevel, c.initial) << c.what;
    EXPECT_EQ(st.FixedLineNumber, c.fixed) << c.what;
    EXPECT_TRUE(messages.shown.empty()) << c.what;
  }
}

TEST(ReadStyleBlock, UnpairedQuoteGivesOneEmptyEntryAndReadingGoesOn) {
  RecordingMessages messages;
  const StyleState st =
      ReadStyle(SysBytes({"表題:A", "^'abc", "^○", "終了:"}), 0, messages);
  // The bad mark keeps its place as an empty entry, so the marks after it do not move up.
  EXPECT_EQ(st.Memo1, SjList({"表題:A", "", "^○", "終了:"}));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].mode, Topmost::Suspend);
}

TEST(ReadStyleBlock, NegativeIndexKeepsTheCommands) {
  RecordingMessages messages;
  StyleState st;
  st.Memo1 = {"old", "^x"};
  st.TreeDiagramFlag = true;
  st.SelectedStyleIndex = -1;
  // The path does not exist and nothing is thrown: a negative index needs no file. The tree flag
  // is still reset, though the commands stay.
  ReadStyleBlock(st, "/nonexistent/kivra.sys", messages);
  EXPECT_EQ(st.Memo1, (std::vector<std::string>{"old", "^x"}));
  EXPECT_FALSE(st.TreeDiagramFlag);
}

class SelectStyleTest : public testing::SysDirTest {
 protected:
  void SetUp() override {
    testing::SysDirTest::SetUp();
    // The file holds styles 0 and 1, so index 2 in the tests below lies past its last style. The
    // second carries the pseudo style's name on purpose.
    WriteSys(SysBytes({"表題:記号見出し", "枝図:", "^●", "^○", "終了:",
                       "表題:文字列読み込み", "^x", "終了:"}));
  }
  void Select(int index, const char* name) {
    SelectStyle(st_, index, Sj(name), SysPath(), searchText_, messages_);
  }
  StyleState st_;
  std::string searchText_;
  RecordingMessages messages_;
};

TEST_F(SelectStyleTest, FileStyle) {
  Select(0, "記号見出し");
  EXPECT_EQ(st_.SelectedStyleIndex, 0);
  EXPECT_EQ(st_.SelectedStyleName, Sj("記号見出し"));
  EXPECT_EQ(st_.Memo1, SjList({"表題:記号見出し", "^●", "^○", "終了:"}));
  EXPECT_TRUE(st_.TreeDiagramFlag);
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(SelectStyleTest, PseudoStyleTakesTheSearchText) {
  searchText_ = "'ab'c";
  // Values other than the defaults, so the checks below prove that they are reset.
  st_.TreeDiagramFlag = true;
  st_.InitialLevel = 4;
  Select(2, "文字列読み込み");
  // The text as typed comes first, then its pattern: the quoted ab turns into letter sets, the c
  // outside the quotes stays.
  EXPECT_EQ(st_.Memo1, (std::vector<std::string>{"'ab'c", "([Aa][Bb])c"}));
  EXPECT_FALSE(st_.TreeDiagramFlag);
  EXPECT_EQ(st_.InitialLevel, 1);
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(SelectStyleTest, FileStyleNamedLikeThePseudoStyleActsAsIt) {
  searchText_ = Sj("検索文字列入力");  // the box's initial text
  // The name decides, not the index: reading the block would have given "^x". The text has no
  // quotes, so its pattern is the text itself.
  Select(1, "文字列読み込み");
  EXPECT_EQ(st_.Memo1, SjList({"検索文字列入力", "検索文字列入力"}));
}

TEST_F(SelectStyleTest, EmptySearchTextReusesThePreviousCommands) {
  Select(0, "記号見出し");
  const std::vector<std::string> previous = st_.Memo1;
  // searchText_ is still empty here, so the commands and the tree flag of style 0 remain in force.
  Select(2, "文字列読み込み");
  EXPECT_EQ(st_.Memo1, previous);
  EXPECT_TRUE(st_.TreeDiagramFlag) << "settings keep their values";
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(SelectStyleTest, NoCommandsAtAllIsReported) {
  // Nothing was selected before and the search text is empty, so there are no earlier commands to
  // fall back on.
  Select(2, "文字列読み込み");
  EXPECT_TRUE(st_.Memo1.empty());
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, Sj("Kivraマークの記述がありません"));
  EXPECT_EQ(messages_.shown[0].mode, Topmost::Suspend);
}

TEST_F(SelectStyleTest, EditsTakeEffectAndAMissingFileThrows) {
  // Replaces the file from SetUp. The new mark and, after the removal, the exception show that
  // each selection of a file style reads the file anew.
  WriteSys(SysBytes({"表題:記号見出し", "^◆", "終了:"}));
  Select(0, "記号見出し");
  EXPECT_EQ(st_.Memo1, SjList({"表題:記号見出し", "^◆", "終了:"}));
  std::filesystem::remove(SysPath());
  EXPECT_THROW(Select(0, "記号見出し"), FileError);
}

}  // namespace
}  // namespace kivra
