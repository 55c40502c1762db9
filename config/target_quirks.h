// What a jump target needs beyond its scripts, by the target's name in the
// system file. Every such need lives in the one table of target_quirks.cpp.
#pragma once

#include <cstddef>
#include <string>

namespace kivra {

struct TargetQuirks {
  // The most bytes the target's search box takes (a longer heading is cut
  // to whole characters); 0: any length.
  size_t searchBytes = 0;
  // A pause before each repeat of the search (ms): a target whose
  // find-next runs asynchronously starts it from where the caret is, and
  // one sent before the previous has moved the caret finds the same match.
  int repeatPauseMs = 0;
};

// The quirks of the target named `cp932Name`; none for a name not listed.
TargetQuirks QuirksOfTarget(const std::string& cp932Name);

}  // namespace kivra
