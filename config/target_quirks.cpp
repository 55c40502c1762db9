#include "config/target_quirks.h"

#include <utility>
#include <vector>

#include "jString/codec.h"

namespace kivra {

namespace {

struct Entry {
  const char* utf8Name;
  TargetQuirks quirks;
};

// The outliner's search box takes 32 bytes. GNOME Text Editor (GTK 4)
// searches on from the selection asynchronously, after the pings that tell
// a chord was read have come back: two Ctrl+G in a row found the same next
// match (measured on X11, the third of three headings reached in 3 of 5 runs
// of the editor's end-to-end row); 100 ms before each repeat, 5 of 5 on a
// quiet machine but not under load. Its caret, read over AT-SPI, moves 5-40
// ms after a Ctrl+G; the first Ctrl+F after it starts builds the find bar,
// which takes no keys for 150-250 ms.
constexpr Entry kTable[] = {
    {"知子の情報 32", {.searchBytes = 32}},
    {"- Text Editor", {.findWaitMs = 1500, .repeatPauseMs = 100}},
};

}  // namespace

TargetQuirks QuirksOfTarget(const std::string& cp932Name) {
  // Names are compared as the system file spells them, in CP932.
  static const std::vector<std::pair<std::string, TargetQuirks>> table = [] {
    std::vector<std::pair<std::string, TargetQuirks>> out;
    for (const Entry& e : kTable) out.emplace_back(Utf8ToCp932(e.utf8Name), e.quirks);
    return out;
  }();
  for (const auto& [name, quirks] : table)
    if (name == cp932Name) return quirks;
  return {};
}

}  // namespace kivra
