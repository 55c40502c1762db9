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
  // A target whose find runs asynchronously starts each find-next from
  // where the caret is, so one sent before the previous find has moved the
  // caret finds the same match. Where its caret can be seen, the jump
  // waits, at most findWaitMs each time, for the top after the to-the-top
  // keys and for a new selection after the search and every repeat; a
  // search that selected nothing (its find bar was still being built) is
  // sent once more, from the top. Where it cannot be seen, repeatPauseMs
  // before each repeat. 0: no wait.
  int findWaitMs = 0;
  int repeatPauseMs = 0;
};

// The quirks of the target named `cp932Name`; none for a name not listed.
TargetQuirks QuirksOfTarget(const std::string& cp932Name);

}  // namespace kivra
