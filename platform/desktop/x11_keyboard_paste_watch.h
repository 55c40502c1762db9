// What the program's own clipboard has been asked for, as the X11 keyboard
// needs to know it after a chord: a target that pastes asks the clipboard's
// owner (this program, during a jump) for the text, and a GTK target does so
// only after it has handled the key, while the next keys may already be on
// their way. The clipboard side (platform/qt) notes every request for
// CLIPBOARD as it arrives, on the thread that then answers it, before the
// answer; whoever reads the counts between two runs of the program's events
// therefore finds every noted request answered. Process-wide, as the
// clipboard and the desktop each are.
#pragma once

#include <cstdint>
#include <functional>

namespace kivra {

struct ClipboardRequests {
  uint64_t any = 0;      // every request for CLIPBOARD that reached the program
  // Those for the content itself (not TARGETS or TIMESTAMP): a paste. Some
  // programs ask for the formats whenever the owner changes.
  uint64_t content = 0;
  // A round trip on the connection that answers them: once it returns, the
  // answers sent so far have reached the X server, before any key sent after.
  // Empty where nobody answers from this process.
  std::function<void()> flush;
};

inline ClipboardRequests& SeenClipboardRequests() {
  static ClipboardRequests requests;
  return requests;
}

}  // namespace kivra
