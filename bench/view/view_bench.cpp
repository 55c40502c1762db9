// Figures for the outline list at its largest: 49,999 items on a real list
// widget (offscreen). Prints the median of several runs of a full refill,
// a level change each way, the tree toggle and searches; nothing is asserted.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "jString/codec.h"
#include "outline/outline_model.h"
#include "view/outline_search.h"
#include "view/outline_view.h"
#include "view/qt_list_box.h"

namespace {

using namespace kivra;

constexpr int kItems = 49999;
// An odd count, so the median is a measured run and not an average.
constexpr int kRuns = 7;

// Counts messages without opening a box, so no run can stall waiting for a click.
struct QuietMessages : IUserMessages {
  int shown = 0;
  void ShowMessage(const std::string&, Topmost) override { ++shown; }
  void SoundBeep(Beep) override {}
};

// Empty bodies keep the cost of updating buttons and captions out of the timings.
struct NoControls : IOutlineControls {
  void SetLeftEnabled(bool) override {}
  void SetRightEnabled(bool) override {}
  void SetLevelCaption(const std::string&) override {}
  void SetCountCaption(const std::string&) override {}
};

// Levels 1, 2, 3, 3, 2, 3, 3, ... like a document with chapters, sections
// and paragraphs; texts as long as typical Japanese headings.
void BuildOutline(OutlineModel& m) {
  const std::string heading = Utf8ToCp932("第十二章　国民の権利及び義務について　見出し");
  const std::string branch = Utf8ToCp932("│├");
  m.SizeTextTables(kItems);
  for (int k = 1; k <= kItems; ++k) {
    // Item 1 gets level 1, items 2 to 5 level 3, item 6 level 2, and item 26 level 1 again. Over
    // all items that makes 2000 of level 1, 8000 of level 2 and 39999 of level 3.
    const int level = k % 25 == 1 ? 1 : (k % 5 == 1 ? 2 : 3);
    // The last decimal digit holds the level and the rest grows with k: item 6 gives 6 * 30 + 2 =
    // 182.
    m.OutlineCodes[k] = k * 3 * 10 + level;
    m.ItemTexts()[k] = heading + std::to_string(k);
    m.TreeTexts()[k] = branch + m.ItemTexts()[k];
  }
  m.OutlineItemCount = kItems;
  m.MaxLevel = 3;
}

// Runs setup before the timer starts, so its own calls are not counted, then times work together
// with the event processing after it. With 7 runs the result is the fourth smallest time. An empty
// setup is allowed and skipped.
double MedianMs(const std::function<void()>& setup, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    if (setup) setup();
    QElapsedTimer t;
    t.start();
    work();
    QCoreApplication::processEvents();  // the repaint of what changed
    times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Has to happen before QApplication is constructed, since that is when Qt picks its platform
  // plugin. A value already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  OutlineModel m;
  BuildOutline(m);
  KivraListBox list;
  list.resize(460, 400);
  list.show();
  QuietMessages messages;
  NoControls controls;
  OutlineView view(m, list, controls, messages);

  std::printf("outline list, %d items, median of %d runs (ms)\n", kItems, kRuns);
  // Emptying the list in setup makes each run a fill from nothing, at the deepest level the
  // outline has.
  const double fill = MedianMs([&] { list.SetRows({}); view.Display().ShownLevel = 3; },
                               [&] { view.ShowOutlineList(0); });
  std::printf("  ShowOutlineList, all %d rows          %8.2f\n", list.Count(), fill);

  const int middle = kItems / 2;
  // The click changes the shown level, so setup has to restore level 3, the rows, the scroll
  // position and the selection before each run.
  const double up = MedianMs(
      [&] {
        view.Display().ShownLevel = 3;
        list.SetRows({});
        view.ShowOutlineList(0);
        list.SetTopIndex(middle);
        list.SetItemIndex(middle + 3);
      },
      [&] { view.btnLeftClick(); });
  std::printf("  level up 3 -> 2, selection mid-list  %8.2f  (%d rows)\n", up, list.Count());

  const double down = MedianMs(
      [&] {
        // Only 10000 items have level 1 or 2, so the middle is taken from the list's count after
        // the refill; the earlier index 24999 belongs to the full list.
        view.Display().ShownLevel = 2;
        list.SetRows({});
        view.ShowOutlineList(0);
        list.SetTopIndex(list.Count() / 2);
        list.SetItemIndex(list.Count() / 2 + 2);
      },
      [&] { view.btnRightClick(); });
  std::printf("  level down 2 -> 3, selection mid-list%8.2f  (%d rows)\n", down, list.Count());

  // Without a setup, each run starts from the state the previous one left, so the runs alternate
  // between the two displays.
  const double toggle = MedianMs({}, [&] { view.btnEdazuClick(); });
  std::printf("  tree toggle (same rows)              %8.2f\n", toggle);

  SearchBoxState box;
  view.Display().ShownLevel = 3;
  view.ShowOutlineList(0);
  const double searchNear = MedianMs(
      [&] {
        list.SetItemIndex(0);
        // The headings end in the same word followed by the item number, so this text, ending in
        // 49998, occurs only in the last item but one. Starting from row 0 makes the search cross
        // nearly the whole list.
        box.text = Utf8ToCp932("見出し") + std::to_string(kItems - 1);
      },
      [&] {
        SearchOutlineList(list, box, SearchDirection::Down, messages,
                          [&] { view.ShowOutlineList(0); });
      });
  std::printf("  search down to the last rows         %8.2f\n", searchNear);
  const double searchMiss = MedianMs(
      [&] {
        list.SetItemIndex(0);
        // In the headings a full-width space comes before the last word, so this text occurs in
        // none of them and the search has to run to its end.
        box.text = Utf8ToCp932("ない見出し");
      },
      [&] {
        SearchOutlineList(list, box, SearchDirection::Down, messages,
                          [&] { view.ShowOutlineList(0); });
      });
  std::printf("  search, no match (both passes)       %8.2f\n", searchMiss);
  return 0;
}
