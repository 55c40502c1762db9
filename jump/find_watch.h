// Sending the search scripts of a target whose find runs asynchronously,
// each followed by a wait until the target has selected what it found (its
// caret and selection read over the accessibility bus), so that a
// find-next is never sent before the previous find has landed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config/target_quirks.h"
#include "platform/ports.h"
#include "vbfunc/key_gate.h"

namespace kivra {

class FindWatch {
 public:
  // Follows the caret of process `pid` when the quirks ask for it and
  // `carets` can see it; otherwise Watching() is false.
  FindWatch(ICaretReader* carets, const TargetQuirks& quirks, uint32_t pid);

  bool Watching() const { return watching_; }

  // Sends the script that puts the caret at the top of the document and
  // waits until it is there with nothing selected (at most the quirk's
  // wait): a find's selection is told from the caret's place before it.
  void SendAndAwaitTop(KeyGate& gate, IWaiter& waiter, const std::string& script);
  // Sends a search or a find-next and waits until the target has selected
  // a text other than the one selected before (at most the quirk's wait).
  // Whether it did.
  bool SendAndAwaitFound(KeyGate& gate, IWaiter& waiter, const std::string& script);

 private:
  // Waits until `done` holds for the caret's place, watching the gate.
  template <class Done>
  bool AwaitPlace(KeyGate& gate, IWaiter& waiter, Done&& done);

  ICaretReader* carets_;
  int waitMs_;
  bool watching_ = false;
};

// How often the caret is read while waiting.
inline constexpr int kCaretPollMs = 10;

}  // namespace kivra
