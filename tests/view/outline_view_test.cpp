// The level-filtered list on a real list widget: rows, labels and button
// states, the row/item mappings, and what the level and tree buttons keep.
#include <QSignalSpy>
#include <QTest>

#include "tests/view/view_fixture.h"

namespace kivra::testing {
namespace {

using Texts = std::vector<std::string>;
// Item numbers are the positions counted from 1. Level 1 shows items 1 and 5, level 2 hides only
// item 3, and level 3 shows all.
const std::vector<std::pair<int, std::string>> kFive = {
    {1, "A"}, {2, "A-1"}, {3, "A-1-a"}, {2, "A-2"}, {1, "B"}};

TEST_F(ViewFixture, RowsLabelsAndButtonsFollowTheShownLevel) {
  struct Case {
    int shown;
    Texts rows;
    std::string level, count;
    bool left, right;
  };
  // The count caption is one less than the number of rows: four rows at level 2 give "3". The left
  // button is off at level 1 and the right one at the deepest level.
  const Case cases[] = {
      {1, {"A", "B"}, "1/3", "1", false, true},
      {2, {"A", "A-1", "A-2", "B"}, "2/3", "3", true, true},
      {3, {"A", "A-1", "A-1-a", "A-2", "B"}, "3/3", "4", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Build(kFive, c.shown);
    view.ShowOutlineList(0);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(controls.level, c.level);
    EXPECT_EQ(controls.count, c.count);
    EXPECT_EQ(controls.left, c.left);
    EXPECT_EQ(controls.right, c.right);
  }
  EXPECT_TRUE(sink.shown.empty());
}

TEST_F(ViewFixture, TreeFlagShowsTheTreeTexts) {
  Build(kFive, 2);
  view.Display().TreeDiagramFlag = true;
  view.ShowOutlineList(0);
  EXPECT_EQ(Rows(), (Texts{"+A", "+A-1", "+A-2", "+B"}));
  EXPECT_TRUE(view.Rows().Tree());
  // Row 1 holds item 2, and the tables are indexed by item, hence the 2 here.
  EXPECT_EQ(view.Rows().Text(1), m.TreeTexts()[2]);
}

// A new outline is shown from its top at the style's level, lowered to the
// deepest level the outline has.
TEST_F(ViewFixture, ANewOutlineIsShownNoDeeperThanItsDeepestLevel) {
  struct Case {
    int shownBefore, shownAfter;
    Texts rows;
  };
  // The level becomes the smaller of the wanted and the deepest one: 9 is lowered to 3, while 2
  // stays. At 0 no item passes the filter and the list is empty.
  const Case cases[] = {
      {9, 3, {"A", "A-1", "A-1-a", "A-2", "B"}},
      {2, 2, {"A", "A-1", "A-2", "B"}},
      {0, 0, {}},  // an initial level of 0 is not raised
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shownBefore);
    Build(kFive, c.shownBefore);
    // The list still holds the rows of the case before; emptying it first means the rows checked
    // below come from ShowNewOutline.
    view.ClearList();
    view.ShowNewOutline();
    EXPECT_EQ(view.Display().ShownLevel, c.shownAfter);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(list.TopIndex(), 0);
    EXPECT_EQ(list.ItemIndex(), -1);
  }
}

// Items 2 and 4 share the text "X". Both mappings have to go by position, since a lookup by text
// would give item 2 for row 3 as well.
TEST_F(ViewFixture, EqualTextsMapToTheirOwnItems) {
  Build({{1, "T"}, {2, "X"}, {2, "Y"}, {2, "X"}, {1, "Z"}}, 2);
  view.ShowOutlineList(0);
  EXPECT_EQ(view.RowToItem(1), 2);
  EXPECT_EQ(view.RowToItem(3), 4);
  EXPECT_EQ(view.ItemToRow(2), 1);
  EXPECT_EQ(view.ItemToRow(4), 3);
  EXPECT_TRUE(sink.shown.empty());
}

// What the jump is given: every row with its item and its text as shown.
TEST_F(ViewFixture, RowsCarryTheirItemsAndTexts) {
  Build({{1, "T"}, {3, "X"}, {2, "X"}, {3, "Y"}, {1, "X"}}, 2);
  view.ShowOutlineList(0);
  const ShownRows rows = view.Rows();
  ASSERT_EQ(rows.Count(), 3);
  EXPECT_FALSE(rows.Tree());
  // Items 2 and 4 are at level 3 and hidden at level 2, so rows 0, 1 and 2 stand for items 1, 3
  // and 5.
  const int items[] = {1, 3, 5};
  for (int r = 0; r < rows.Count(); ++r) {
    EXPECT_EQ(rows.Item(r), items[r]) << r;
    EXPECT_EQ(rows.Text(r), list.Row(r)) << r;
  }
  // Clearing the list must drop the row mapping too, or a jump could still be given rows that are
  // no longer shown.
  view.ClearList();
  EXPECT_EQ(view.Rows().Count(), 0);
}

// The hidden item 2 comes first and has the same text as item 3. Row 1 must lead to item 3, where
// a search by text from the top would stop at item 2.
TEST_F(ViewFixture, HiddenItemWithTheSameTextNeverStandsForAShownOne) {
  Build({{1, "T"}, {3, "X"}, {2, "X"}}, 2);
  view.ShowOutlineList(0);
  ASSERT_EQ(Rows(), (Texts{"T", "X"}));
  EXPECT_EQ(view.RowToItem(1), 3);
  EXPECT_EQ(view.ItemToRow(3), 1);
  EXPECT_TRUE(sink.shown.empty());
}

// Level 2 shows rows 0 to 3, so row 4 is the first one outside and falls back to item 1. Item 3
// has no row and falls back to row 0. Each failure gives one message of its own.
TEST_F(ViewFixture, BrokenMappingsAreReportedWithTheirFallbacks) {
  Build(kFive, 2);
  view.ShowOutlineList(0);
  // A row beyond the list; an item the level filter hides.
  EXPECT_EQ(view.RowToItem(4), 1);
  EXPECT_EQ(view.ItemToRow(3), 0);
  ASSERT_EQ(sink.shown.size(), 2u);
  EXPECT_EQ(sink.shown[0].utf8, "読み込んだデータが壊れています");
  EXPECT_EQ(sink.shown[1].utf8, "読み込んだデータまたはリストボックスのデータが壊れています");
  EXPECT_EQ(sink.shown[0].mode, Topmost::Suspend);
  EXPECT_EQ(sink.shown[1].mode, Topmost::Suspend);
}

TEST_F(ViewFixture, LevelUpSelectsTheParentAndScrollsItToTheTop) {
  BuildBook(3);
  view.ShowOutlineList(0);
  ASSERT_EQ(list.Count(), 35);
  const int child = RowOf("項3.2.1");
  // The selected row lies two below the top, within the five visible rows, so the selection and
  // not the top row is the anchor for the level change.
  list.SetTopIndex(child - 2);
  list.SetItemIndex(child);

  view.btnLeftClick();
  EXPECT_EQ(view.Display().ShownLevel, 2);
  // Five chapters with two sections each leave 15 of the 35 rows.
  EXPECT_EQ(list.Count(), 15);
  EXPECT_EQ(Selected(), "節3.2");
  EXPECT_EQ(list.TopIndex(), RowOf("節3.2"));
  EXPECT_TRUE(controls.right);
  EXPECT_TRUE(sink.shown.empty());
}

TEST_F(ViewFixture, LevelUpNearTheEndScrollsAsFarAsTheListAllows) {
  BuildBook(3);
  view.ShowOutlineList(0);
  list.SetItemIndex(RowOf("項5.2.2"));
  view.btnLeftClick();
  EXPECT_EQ(Selected(), "節5.2");
  // 節5.2 is row 14 of 15, but with five rows visible the top can be no lower than row 10.
  EXPECT_EQ(list.TopIndex(), 15 - kVisibleRows);
}

TEST_F(ViewFixture, FiveLevelOutlineParentIsTheSecondRow) {
  Build(kFive, 3);
  view.ShowOutlineList(0);
  list.SetItemIndex(2);  // A-1-a
  view.btnLeftClick();
  EXPECT_EQ(Rows(), (Texts{"A", "A-1", "A-2", "B"}));
  EXPECT_EQ(list.ItemIndex(), 1);
  EXPECT_EQ(controls.level, "2/3");
}

TEST_F(ViewFixture, LevelDownKeepsTheSelectedItemAndPutsItOnTop) {
  BuildBook(2);
  view.ShowOutlineList(0);
  list.SetItemIndex(14);  // the last row, 節5.2
  view.btnRightClick();
  EXPECT_EQ(view.Display().ShownLevel, 3);
  EXPECT_EQ(Selected(), "節5.2");
  // At level 3 節5.2 is row 32 of 35. The top stops at row 30, so the item is visible but not at
  // the very top.
  EXPECT_EQ(list.TopIndex(), 35 - kVisibleRows);

  Build(kFive, 1);
  view.ShowOutlineList(0);
  list.SetItemIndex(1);  // B, the last row
  view.btnRightClick();
  // Level 2 adds A-1 and A-2 above B, which moves from row 1 to row 3. Keeping the old index
  // instead of the item would select A-1.
  EXPECT_EQ(list.ItemIndex(), list.Count() - 1);
  EXPECT_EQ(Selected(), "B");
}

TEST_F(ViewFixture, SelectionAboveTheVisiblePartUsesTheTopRowAsAnchor) {
  BuildBook(3);
  view.ShowOutlineList(0);
  list.SetItemIndex(1);  // 節1.1
  // Scrolling comes after selecting, so that row 1 ends up outside the visible rows; the check
  // below makes sure that scrolling left the selection alone.
  list.SetTopIndex(RowOf("項4.1.2"));
  ASSERT_EQ(list.ItemIndex(), 1);
  view.btnLeftClick();
  // The anchor went back from 項4.1.2 to 節4.1, which takes the selection.
  EXPECT_EQ(list.TopIndex(), RowOf("節4.1"));
  EXPECT_EQ(Selected(), "節4.1");
}

TEST_F(ViewFixture, TreeToggleKeepsTopAndSelection) {
  BuildBook(3);
  view.ShowOutlineList(0);
  // At level 3 every item has a row, so row 9 is item 10, and it is visible with row 7 at the top.
  // The toggle swaps texts only, so no row number changes.
  list.SetTopIndex(7);
  list.SetItemIndex(9);
  view.btnEdazuClick();
  EXPECT_TRUE(view.Display().TreeDiagramFlag);
  EXPECT_EQ(list.TopIndex(), 7);
  EXPECT_EQ(list.ItemIndex(), 9);
  EXPECT_EQ(Selected(), "+" + Cp932ToUtf8(m.ItemTexts()[10]));
  view.btnEdazuClick();
  EXPECT_EQ(Selected(), Cp932ToUtf8(m.ItemTexts()[10]));
}

// The outline has no item at level 1, so going up from level 2 leaves nothing to show. The caption
// is then "0", not the -1 that rows less one would give.
TEST_F(ViewFixture, NothingAtTheNewLevelIsReported) {
  Build({{2, "T"}, {3, "U"}}, 2);
  view.ShowOutlineList(0);
  ASSERT_EQ(list.Count(), 1);
  view.btnLeftClick();
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].utf8, "このレベルのものはありません");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(controls.count, "0");
  // With nothing shown, the right button still brings the rows back.
  view.btnRightClick();
  EXPECT_EQ(Rows(), (Texts{"T"}));
}

// No outline is built here, so the captions still read as RecordingControls starts them.
TEST_F(ViewFixture, LevelButtonsOnAnEmptyListDoNothing) {
  view.btnLeftClick();
  view.btnRightClick();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(view.Display().ShownLevel, 0);
  EXPECT_EQ(controls.level, "0/0");
  EXPECT_EQ(controls.count, "000");
  EXPECT_TRUE(sink.shown.empty());
}

// The signal is for mouse and keyboard. Selections made by code, including those the level and
// tree buttons make, must not raise it.
TEST_F(ViewFixture, OnlyTheUsersSelectionsAreReported) {
  BuildBook(3);
  QSignalSpy spy(&list, &KivraListBox::userSelected);
  view.ShowOutlineList(0);
  list.SetItemIndex(3);
  view.btnLeftClick();
  view.btnRightClick();
  view.btnEdazuClick();
  EXPECT_EQ(spy.count(), 0);

  // The click position comes from the row's rectangle, so row 2 has to be in view. Clearing the
  // selection makes the first click a real change.
  list.SetTopIndex(0);
  list.SetItemIndex(-1);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                    list.visualRect(list.model()->index(2, 0)).center());
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
  // A second click on the selected row is a selection by the user as well.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                    list.visualRect(list.model()->index(2, 0)).center());
  ASSERT_EQ(spy.count(), 2);
  // Arrow keys select, and so report, at every step.
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_Down);
  QTest::keyClick(&list, Qt::Key_Down);
  ASSERT_EQ(spy.count(), 4);
  // The signal's first argument is the row: two steps down from row 2 end at 4.
  EXPECT_EQ(spy.at(3).at(0).toInt(), 4);
  EXPECT_EQ(list.ItemIndex(), 4);
}

}  // namespace
}  // namespace kivra::testing
