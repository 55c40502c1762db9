/*
 * Keeps a search history in which no text is added twice, whatever its letter case.
 */
#include "view/search_box_state.h"

#include "jString/sjis_case.h"

namespace kivra {

bool AddToSearchHistory(SearchBoxState& box, const std::string& text) {
  for (const std::string& item : box.items) {
    // A repeat leaves box.selected as it was.
    if (CompareCp932IgnoreCase(item, text) == 0) return false;
  }
  box.items.push_back(text);
  box.selected = static_cast<int>(box.items.size()) - 1;
  return true;
}

}  // namespace kivra
