// A real list widget, shown offscreen five rows high, with an outline built
// from (level, text) pairs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "jString/codec.h"
#include "outline/outline_model.h"
#include "tests/support/fake_ports.h"
#include "tests/support/recording_messages.h"
#include "view/outline_view.h"
#include "view/qt_list_box.h"

namespace kivra::testing {

// Keeps the last value the view set for each control. The starting values let a test see that an
// empty list left them as they were.
struct RecordingControls : IOutlineControls {
  bool left = true, right = true;
  std::string level = "0/0", count = "000";
  void SetLeftEnabled(bool e) override { left = e; }
  void SetRightEnabled(bool e) override { right = e; }
  void SetLevelCaption(const std::string& c) override { level = c; }
  void SetCountCaption(const std::string& c) override { count = c; }
};

class ViewFixture : public ::testing::Test {
 protected:
  static constexpr int kVisibleRows = 5;

  void SetUp() override {
    // A horizontal bar would take height from the rows, so it is kept off; the vertical one is
    // always there, so the width does not depend on the row count.
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The frame takes space at both the top and the bottom. Without it fewer than five whole rows
    // would fit, and the expected top indexes would be wrong.
    const int frame = 2 * list.frameWidth();
    list.resize(300, kVisibleRows * KivraListBox::kRowHeight + frame);
    list.show();
  }

  // Items 1..n on lines 1..n; tree texts are the plain texts behind "+".
  void Build(const std::vector<std::pair<int, std::string>>& items, int shownLevel) {
    m.OutlineItemCount = static_cast<int32_t>(items.size());
    m.SizeTextTables(m.OutlineItemCount);
    int maxLevel = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      const int k = static_cast<int>(i) + 1;
      // The code is the line number times ten plus the level: item 3 at level 2 gives 32. Levels
      // must therefore stay below 10.
      m.OutlineCodes[k] = k * 10 + items[i].first;
      m.ItemTexts()[k] = Utf8ToCp932(items[i].second);
      m.TreeTexts()[k] = Utf8ToCp932("+" + items[i].second);
      maxLevel = std::max(maxLevel, items[i].first);
    }
    m.MaxLevel = maxLevel;
    // Only the model and the level are set. The list stays as it was until the test shows the
    // outline.
    view.Display().ShownLevel = shownLevel;
  }

  // Chapters 1..5, each with sections 1..2, each with two subsections.
  void BuildBook(int shownLevel) {
    // Each chapter takes seven items, so there are 35, and chapter c is item 7 * (c - 1) + 1.
    std::vector<std::pair<int, std::string>> items;
    for (int c = 1; c <= 5; ++c) {
      items.push_back({1, "章" + std::to_string(c)});
      for (int s = 1; s <= 2; ++s) {
        items.push_back({2, "節" + std::to_string(c) + "." + std::to_string(s)});
        for (int t = 1; t <= 2; ++t)
          items.push_back({3, "項" + std::to_string(c) + "." + std::to_string(s) + "." +
                                  std::to_string(t)});
      }
    }
    Build(items, shownLevel);
  }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < list.Count(); ++r) rows.push_back(Cp932ToUtf8(list.Row(r)));
    return rows;
  }
  // Gives the first match, which is enough for the book, whose texts are all different, and -1 for
  // an item hidden at the shown level.
  int RowOf(const std::string& utf8) const {
    for (int r = 0; r < list.Count(); ++r)
      if (Cp932ToUtf8(list.Row(r)) == utf8) return r;
    return -1;
  }
  std::string Selected() const {
    const int r = list.ItemIndex();
    return r < 0 ? std::string("(none)") : Cp932ToUtf8(list.Row(r));
  }

  OutlineModel m;
  KivraListBox list;
  RecordingControls controls;
  RecordingMessages sink;
  // The view is built from the four members above, so it has to be declared after them.
  OutlineView view{m, list, controls, sink};
};

}  // namespace kivra::testing
