// Search in the list (down and up, wrapping, ignoring case, whole characters
// only) and copy of the list, on a real list widget.
#include "view/outline_search.h"

#include "tests/view/view_fixture.h"

namespace kivra::testing {
namespace {

// Adds a search box and a redisplay counter to the view fixture. Rows go straight into the list
// widget and the search runs on that widget, so no outline is built and the view takes no part.
class SearchTest : public ViewFixture {
 protected:
  // The list holds CP932, while the literals in these tests are UTF-8. Each row is converted here,
  // just as Search converts the text, so that both sides of a comparison share one encoding.
  void SetRows(const std::vector<std::string>& utf8Rows) {
    std::vector<std::string> rows;
    for (const auto& r : utf8Rows) rows.push_back(Utf8ToCp932(r));
    list.SetRows(rows);
  }
  // Searches for `text` and returns the selected row afterwards.
  int Search(const std::string& text, SearchDirection direction) {
    // Only the text is replaced. The items gathered by earlier searches stay in the box, which the
    // history tests rely on.
    box.text = Utf8ToCp932(text);
    SearchOutlineList(list, box, direction, sink, [this] { ++redisplays; });
    return list.ItemIndex();
  }
  SearchBoxState box;
  int redisplays = 0;
};

// "alpha" is in rows 1 and 3 in different letter case, and each other text is in one row only, so
// every expected index below is unambiguous.
const std::vector<std::string> kRows = {"Title", "Alpha one", "beta", "ALPHA two", "gamma"};

TEST_F(SearchTest, FindsInBothDirectionsAndWrapsWithAQuestionBeep) {
  struct Case {
    const char* name;
    int selected;
    SearchDirection direction;
    const char* text;
    int found;
    bool beep;
  };
  // The search begins at the row next to the selected one and tries the selected row last. From
  // row 3 down it passes row 4, goes round to 0 and hits 1, with a beep. Starting at an edge is no
  // wrap: from row 4 down the first row tried is 0, so "title" is found silently. With only row 2
  // matching, the search comes full circle to it, and that beeps.
  const Case cases[] = {
      {"down from nothing", -1, SearchDirection::Down, "alpha", 1, false},
      {"down to the next", 1, SearchDirection::Down, "alpha", 3, false},
      {"down wraps", 3, SearchDirection::Down, "alpha", 1, true},
      {"down from the last row starts at the top", 4, SearchDirection::Down, "title", 0, false},
      {"up from nothing starts at the bottom", -1, SearchDirection::Up, "alpha", 3, false},
      {"up to the previous", 3, SearchDirection::Up, "alpha", 1, false},
      {"up wraps", 1, SearchDirection::Up, "alpha", 3, true},
      {"up from row 0 starts at the bottom", 0, SearchDirection::Up, "gamma", 4, false},
      {"only the selected row matches", 2, SearchDirection::Down, "BETA", 2, true},
      {"only the selected row matches, up", 2, SearchDirection::Up, "beta", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRows(kRows);
    list.SetItemIndex(c.selected);
    // The sink and the counter outlive a case, so both are reset before each search; otherwise the
    // exact comparisons below would see the results of earlier cases.
    sink.beeps.clear();
    redisplays = 0;
    EXPECT_EQ(Search(c.text, c.direction), c.found);
    EXPECT_EQ(sink.beeps, c.beep ? std::vector<Beep>{Beep::Question} : std::vector<Beep>{});
    // A hit calls back exactly once, even where the selected row is found again and the index does
    // not change.
    EXPECT_EQ(redisplays, 1);
    EXPECT_TRUE(sink.shown.empty());
  }
}

// A failed search leaves the selection at row 2 and does not call back. The message quotes the
// text in its typed letter case, "Delta", not in a folded form.
TEST_F(SearchTest, NotFoundBeepsAndShowsTheTextAsTyped) {
  SetRows(kRows);
  list.SetItemIndex(2);
  EXPECT_EQ(Search("Delta", SearchDirection::Down), 2);
  EXPECT_EQ(sink.beeps, std::vector<Beep>{Beep::Question});
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].utf8, "<Delta>は見つかりませんでした");
  EXPECT_EQ(sink.shown[0].mode, Topmost::Keep);
  EXPECT_EQ(redisplays, 0);
}

// Matching byte by byte would hit the second half of a character: once 'a' and 'A' are equal, "a"
// would match the trail byte of ア. The -1 cases hold only if a match can start at a character
// boundary alone.
TEST_F(SearchTest, CaseFoldingKeepsDoubleByteCharactersWhole) {
  struct Case {
    std::vector<std::string> rows;
    const char* text;
    int found;
  };
  const Case cases[] = {
      {{"x", "ｋｉｖｒａ全角"}, "ＫＩＶＲＡ", 1},  // full-width letters fold too
      {{"x", "第一章"}, "第一章", 1},
      {{"x", "アイ"}, "a", -1},      // ア is 83 41: its trail byte is 'A'
      {{"x", "ソフト"}, "\\", -1},   // ソ is 83 5C: its trail byte is '\'
      {{"x", "能力"}, "\\", -1},     // 能 is 94 5C
      {{"x", "表示"}, "\\", -1},     // 表 is 95 5C
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // New rows must also drop the old selection: the second case ends on row 1, and the third
    // expects -1 after a search that finds nothing.
    SetRows(c.rows);
    sink.shown.clear();
    EXPECT_EQ(Search(c.text, SearchDirection::Down), c.found);
    EXPECT_EQ(sink.shown.size(), c.found < 0 ? 1u : 0u);
  }
}

// The first spelling stays: "Alpha" is kept, while "ALPHA" and "alpha" add nothing. The first text
// is in no row, so a search that fails still adds its text.
TEST_F(SearchTest, TextsEnterTheHistoryOnceWhateverTheirCase) {
  SetRows(kRows);
  Search("検索文字列入力", SearchDirection::Down);
  Search("Alpha", SearchDirection::Down);
  Search("ALPHA", SearchDirection::Up);
  Search("alpha", SearchDirection::Down);
  ASSERT_EQ(box.items.size(), 2u);
  EXPECT_EQ(Cp932ToUtf8(box.items[0]), "検索文字列入力");
  EXPECT_EQ(Cp932ToUtf8(box.items[1]), "Alpha");
}

TEST_F(SearchTest, ShortListsAndEmptyTextsAreNotSearched) {
  SetRows({"only"});
  // The single row equals the text, yet it is not selected: a list of one row is left alone
  // without beep, message or callback.
  EXPECT_EQ(Search("only", SearchDirection::Down), -1);
  EXPECT_EQ(box.items.size(), 1u);  // the text still joins the history
  SetRows(kRows);
  EXPECT_EQ(Search("", SearchDirection::Down), -1);
  // An empty text does not join the history, so "only" is still its sole item.
  EXPECT_EQ(box.items.size(), 1u);
  EXPECT_TRUE(sink.beeps.empty());
  EXPECT_TRUE(sink.shown.empty());
  EXPECT_EQ(redisplays, 0);
}

// The line break follows every row, the last one included, and the clipboard receives UTF-8
// although the rows are CP932.
TEST_F(SearchTest, CopyPutsEveryRowWithCrLfOnTheClipboard) {
  FakeClipboard clipboard;
  SetRows({"第一章　総則", "b", "c"});
  CopyOutlineList(list, clipboard, sink);
  EXPECT_EQ(clipboard.text, "第一章　総則\r\nb\r\nc\r\n");
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].utf8,
            "クリップボードにリストをコピーしました。\r\nアプリケーション上で貼りつけてください。");
  EXPECT_EQ(sink.shown[0].mode, Topmost::Suspend);

  // Copying an empty list still replaces what the clipboard held: "old" gives way to an empty
  // text, which counts as text being present.
  SetRows({});
  clipboard.text = "old";
  CopyOutlineList(list, clipboard, sink);
  EXPECT_EQ(clipboard.text, "");
  EXPECT_TRUE(clipboard.hasText);
}

// The result tells whether the text was appended, and an appended text becomes the selected one:
// index 0 after the first, 3 after the fourth.
TEST(SearchHistory, AppendsUnlessPresentIgnoringCase) {
  SearchBoxState box;
  EXPECT_TRUE(AddToSearchHistory(box, "Chapter"));
  EXPECT_EQ(box.selected, 0);
  EXPECT_FALSE(AddToSearchHistory(box, "CHAPTER"));
  EXPECT_TRUE(AddToSearchHistory(box, Utf8ToCp932("第")));
  EXPECT_FALSE(AddToSearchHistory(box, Utf8ToCp932("第")));
  // Full-width letters are other characters, not another case.
  EXPECT_TRUE(AddToSearchHistory(box, Utf8ToCp932("ａ")));
  // The history is stricter than the row search, which does match full-width letters across case.
  // Sharing one comparison between the two would lose this entry.
  EXPECT_TRUE(AddToSearchHistory(box, Utf8ToCp932("Ａ")));
  EXPECT_EQ(box.items, (std::vector<std::string>{"Chapter", Utf8ToCp932("第"),
                                                 Utf8ToCp932("ａ"), Utf8ToCp932("Ａ")}));
  EXPECT_EQ(box.selected, 3);
}

}  // namespace
}  // namespace kivra::testing

namespace kivra::testing {
namespace {

// A UTF-8 document's headings: the list shows and copies them as written
// (〜 and −, which CP932 spells ～ and －, and և, which it lacks), the tree's
// prefix in front; the search keeps the CP932 view, where 〜 is ～.
TEST_F(ViewFixture, Utf8HeadingsAreShownAndCopiedAsWritten) {
  const std::vector<std::pair<int, std::string>> items = {
      {1, "題名〜副題"}, {2, "A−B"}, {2, "亜 և"}};
  Build(items, 2);
  // Items count from 1, so slot 0 is a filler that keeps each text at its item's number.
  m.Utf8ItemTexts = {"", "題名〜副題", "A−B", "亜 և"};
  struct Case {
    bool tree;
    std::vector<std::string> shown;
  } cases[] = {
      {false, {"題名〜副題", "A−B", "亜 և"}},
      {true, {"+題名〜副題", "+A−B", "+亜 և"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree ? "tree" : "plain");
    view.Display().TreeDiagramFlag = c.tree;
    view.ShowOutlineList(0);
    std::vector<std::string> shown, painted;
    for (int r = 0; r < list.Count(); ++r) {
      shown.push_back(list.RowUtf8(r));
      // The display role is what the widget paints, so it is checked beside RowUtf8; the two could
      // otherwise drift apart unnoticed.
      painted.push_back(list.model()->data(list.model()->index(r, 0), Qt::DisplayRole).toString().toStdString());
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(painted, c.shown);
    FakeClipboard clipboard;
    CopyOutlineList(list, clipboard, sink);
    EXPECT_EQ(clipboard.text, c.shown[0] + "\r\n" + c.shown[1] + "\r\n" + c.shown[2] + "\r\n");
  }
  // The rows themselves stay CP932, which the search and the jump compare.
  EXPECT_EQ(Rows()[0], "+題名～副題");
  SearchBoxState box;
  box.text = Utf8ToCp932("～副");
  // Row 2 is the last, so the downward search starts at row 0 and finds the heading there, behind
  // the "+" left by the tree case.
  list.SetItemIndex(2);
  SearchOutlineList(list, box, SearchDirection::Down, sink, {});
  EXPECT_EQ(list.ItemIndex(), 0);
}

}  // namespace
}  // namespace kivra::testing
