// The rows a list shows of an outline, as the list was last filled: row r
// shows item items[r], in its plain text or, with the tree shown, in its
// tree text. Only valid while the outline and the list stay as they are;
// the list is emptied before every new outline is built.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "outline/outline_model.h"

namespace kivra {

class ShownRows {
 public:
  ShownRows(const OutlineModel& outline, std::span<const int32_t> items, bool tree)
      : outline_(&outline), items_(items), tree_(tree) {}

  const OutlineModel& Outline() const { return *outline_; }
  int Count() const { return static_cast<int>(items_.size()); }
  bool Tree() const { return tree_; }
  // The item shown in `row`, 0 <= row < Count().
  int32_t Item(int row) const { return items_[static_cast<size_t>(row)]; }
  // The row's CP932 text, as the list shows it; empty for an item the text
  // tables do not reach.
  const std::string& Text(int row) const {
    static const std::string kNone;
    const auto& table = outline_->TextTable[tree_ ? 1 : 0];
    const int32_t item = Item(row);
    return item >= 0 && static_cast<size_t>(item) < table.size() ? table[static_cast<size_t>(item)]
                                                                 : kNone;
  }

 private:
  const OutlineModel* outline_;
  std::span<const int32_t> items_;
  bool tree_;
};

}  // namespace kivra
