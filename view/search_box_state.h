// The search text and its drop-down history, as the search of the list and
// the search-text style see them, apart from the widget that shows them.
#pragma once

#include <string>
#include <vector>

namespace kivra {

struct SearchBoxState {
  std::string text;                // CP932
  std::vector<std::string> items;  // drop-down history, in order of first use
  int selected = -1;
};

// Appends text to the history unless an entry equal to it without regard to
// letter case is there; selects the new entry. Returns true when appended.
bool AddToSearchHistory(SearchBoxState& box, const std::string& text);

}  // namespace kivra
