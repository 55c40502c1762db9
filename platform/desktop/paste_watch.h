// What the program's own clipboard has been asked for, as the keyboards
// need to know it: a target that pastes asks the clipboard's owner (this
// program, during a jump) for the text, and a GTK target does so only after
// it has handled the key, while the next keys may already be on their way.
// The clipboard side (platform/qt) notes every request as it arrives, on the
// thread that then answers it, before the answer; whoever reads the counts
// between two runs of the program's events therefore finds every noted
// request answered. On X11 the requests for CLIPBOARD are counted as they
// reach the program; on Wayland the reads of a text the program offered.
// Process-wide, as the clipboard and the desktop each are.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/desktop/desktop.h"

namespace kivra {

struct ClipboardRequests {
  uint64_t any = 0;      // every request for CLIPBOARD that reached the program
  // Those for the content itself (not TARGETS or TIMESTAMP): a paste. Some
  // programs ask for the formats whenever the owner changes.
  uint64_t content = 0;
  // `content` when the program last offered a text of its own for a target
  // to paste (a jump's heading); nothing when no text waits to be pasted.
  // The paste has come once `content` has moved on.
  std::optional<uint64_t> offeredAt;
  // Whether a chord (a key tapped while Ctrl or Alt is held) has gone out
  // since: a paste is a chord, and keys before the first chord (gVim's Esc,
  // its search's slash) come before any paste.
  bool chordSinceOffer = false;
  // A round trip on the connection that answers them: once it returns, the
  // answers sent so far have reached the X server, before any key sent after.
  // Empty where nobody answers from this process.
  std::function<void()> flush;

  bool PasteAwaited() const { return offeredAt && *offeredAt == content; }
  void Offered() {
    offeredAt = content;
    chordSinceOffer = false;
  }
};

inline ClipboardRequests& SeenClipboardRequests() {
  static ClipboardRequests requests;
  return requests;
}

// The longest wait for an offered text to be fetched. Measured on headless
// sway and KWin with Mousepad and gedit under a load of 6 to 8 on two
// cores: the fetch came after Return, Ctrl+G or Esc had been handled when
// the keys waited only the fixed pause after Ctrl+V, and within a few
// hundred milliseconds when they waited for it. On X11 GNOME Text Editor
// (GTK 4) fetched it more than 100 ms after Ctrl+V, later than the three
// pings after the chord, and Return searched for the old text.
inline constexpr int kPasteFetchTimeoutMs = 1000;

// Before a plain key (Return, Esc) that follows a chord: while a text the
// program offered waits to be pasted, lets the program's events run
// (`wait`) until the target has fetched it, for kPasteFetchTimeoutMs at the
// most. A text not fetched by then counts as fetched, so that a script that
// never pastes it waits once.
inline void AwaitOfferedPaste(const std::function<void(int ms)>& wait) {
  ClipboardRequests& requests = SeenClipboardRequests();
  if (!requests.PasteAwaited() || !requests.chordSinceOffer) return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPasteFetchTimeoutMs);
  while (requests.PasteAwaited() && std::chrono::steady_clock::now() < end) wait(5);
  requests.offeredAt.reset();
}

// Which of the keys a script sends are plain keys for AwaitOfferedPaste:
// not Shift, Ctrl or Alt themselves, and sent while none of the script's is
// down (gVim's "+" after Ctrl+R, which makes it paste, is no plain key).
// Notes each chord in SeenClipboardRequests.
class PlainKeys {
 public:
  bool IsPlain(uint8_t virtualKey) const {
    return !IsModifier(virtualKey) && shiftDown_ == 0 && chordModifiersDown_ == 0;
  }
  // Before `virtualKey` goes down: a plain key (Return, a find-next, Esc)
  // must not overtake the paste of the text a jump offered. Nothing tells
  // the keyboards when the target has handled the paste chord, but the
  // clipboard tells when the text was fetched.
  void AwaitPasteBefore(uint8_t virtualKey, const std::function<void(int ms)>& wait) const {
    if (IsPlain(virtualKey)) AwaitOfferedPaste(wait);
  }
  void Down(uint8_t virtualKey) {
    if (virtualKey == vk::kShift) ++shiftDown_;
    if (virtualKey == vk::kControl || virtualKey == vk::kMenu) ++chordModifiersDown_;
  }
  void Up(uint8_t virtualKey) {
    if (virtualKey == vk::kShift) {
      if (shiftDown_ > 0) --shiftDown_;
    } else if (virtualKey == vk::kControl || virtualKey == vk::kMenu) {
      if (chordModifiersDown_ > 0) --chordModifiersDown_;
    } else if (chordModifiersDown_ > 0) {
      SeenClipboardRequests().chordSinceOffer = true;
    }
  }

 private:
  static bool IsModifier(uint8_t virtualKey) {
    return virtualKey == vk::kShift || virtualKey == vk::kControl || virtualKey == vk::kMenu;
  }
  int shiftDown_ = 0;
  int chordModifiersDown_ = 0;
};

}  // namespace kivra
