#include "jump/find_watch.h"

#include <algorithm>

#include "vbfunc/send_key_script.h"

namespace kivra {

FindWatch::FindWatch(ICaretReader* carets, const TargetQuirks& quirks, uint32_t pid)
    : carets_(carets), waitMs_(quirks.findWaitMs) {
  watching_ = carets_ != nullptr && waitMs_ > 0 && pid != 0 && carets_->Follow(pid) &&
              carets_->Now().has_value();
}

template <class Done>
bool FindWatch::AwaitPlace(KeyGate& gate, IWaiter& waiter, Done&& done) {
  const int64_t end = waiter.NowMs() + waitMs_;
  while (!gate.Stopped()) {
    const std::optional<CaretPlace> now = carets_->Now();
    // A caret that can no longer be read (the program went away) is not
    // waited for.
    if (!now) return false;
    if (done(*now)) return true;
    const int64_t left = end - waiter.NowMs();
    if (left <= 0 || !gate.Pause(waiter, static_cast<int>(std::min<int64_t>(left, kCaretPollMs))))
      break;
  }
  return false;
}

void FindWatch::SendAndAwaitTop(KeyGate& gate, IWaiter& waiter, const std::string& script) {
  SendKeyScript(gate, script);
  AwaitPlace(gate, waiter, [](const CaretPlace& p) { return p == CaretPlace{}; });
}

bool FindWatch::SendAndAwaitFound(KeyGate& gate, IWaiter& waiter, const std::string& script) {
  const std::optional<CaretPlace> before = carets_->Now();
  SendKeyScript(gate, script);
  // On the way the target may clear its selection first; only a new one
  // is what it found.
  return AwaitPlace(gate, waiter, [&](const CaretPlace& p) {
    const bool selected = p.selectionStart != p.selectionEnd;
    const bool same = before && p.selectionStart == before->selectionStart &&
                      p.selectionEnd == before->selectionEnd;
    return selected && !same;
  });
}

}  // namespace kivra
