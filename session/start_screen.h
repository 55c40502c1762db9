// What a Start shows while it runs, as the session sees the window: the
// search box it reads and writes, the Start button, the level buttons, the
// outline list and the two counters. The window implements it with its
// widgets; tests may record the calls.
#pragma once

#include "view/search_box_state.h"

namespace kivra {

class IStartScreen {
 public:
  virtual ~IStartScreen() = default;
  virtual SearchBoxState ReadSearchBox() = 0;
  virtual void WriteSearchBox(const SearchBoxState& box) = 0;
  virtual void SetStartEnabled(bool enabled) = 0;
  // The level buttons and the tree toggle, which redraw the outline held:
  // usable unless that outline is a half-built one.
  virtual void SetOutlineButtonsEnabled(bool enabled) = 0;
  // Empties the outline list.
  virtual void ClearOutline() = 0;
  // How the next outline is shown: the tree texts or the plain ones, and the
  // deepest level with rows (the style's initial level).
  virtual void SetTreeShown(bool shown) = 0;
  virtual void SetShownLevel(int level) = 0;
  // The level being searched, then the number of items found; each is
  // painted at once, as the extraction may take a while.
  virtual void ShowSearchLevel(int level) = 0;
  virtual void ShowItemCount(int count) = 0;
  // Fills the list with the finished outline at the level set, never
  // deeper than the outline's deepest level.
  virtual void ShowOutline() = 0;
};

}  // namespace kivra
