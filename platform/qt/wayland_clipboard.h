// The clipboard of a Wayland client. A Wayland compositor lets a client set
// the clipboard only while it has the keyboard focus (sway also takes it a
// little later, GNOME and KWin do not), and tells it of the clipboard only
// then. So what the program puts on the clipboard while another window is
// in front (the user's clipboard given back after a jump) waits until the
// program is in front again, and is dropped when someone else has taken the
// clipboard meanwhile. A compositor also takes a change only with the serial
// of an input event newer than the clipboard's own: a change made when no
// key or click has come here since the clipboard was last set (by us, or by
// an editor copying at our request) waits for the user's next one here.
// While a change waits, the program's own reads see what it will put there.
// A Wayland client cannot ask who owns the clipboard,
// so the owner stamp counts the changes made by someone else: a notice that
// comes while the program still owns the clipboard (Qt gets one at every
// focus change) is no such change. The program's own changes keep the
// stamp, which is all the clipboard keeper asks of it.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/qt/qt_ports.h"

namespace kivra {

class WaylandClipboard : public IClipboard {
 public:
  WaylandClipboard();
  ~WaylandClipboard() override;
  bool HasText() override;
  std::string TextUtf8() override;
  // The text is offered for a paste: its reads by other programs are
  // counted in SeenClipboardRequests (platform/desktop/paste_watch.h), for
  // the keyboards to wait for the paste.
  void SetTextUtf8(const std::string& utf8) override;
  void Clear() override;
  std::vector<std::string> Formats() override;
  std::string FormatBytes(const std::string& mime) override;
  void SetFormats(const std::vector<ClipboardFormat>& formats) override;
  uint64_t OwnerStamp() override;

  // Whether a change waits for the program to come to the front, or for
  // the user's next key or click in it.
  bool Pending() const;

  // Where the desktop can tell whether one of the program's windows has the
  // focus (true, false; nullopt when it cannot), that answer decides what
  // "in front" means, in place of Qt's own idea of it. Qt 6.4's Wayland
  // client can lose an activation for good: when the compositor's answers
  // for a focus leave and for the next enter are read in one go, Qt
  // compares the new focus window with the one it has not yet taken away,
  // sends nothing, and then takes the focus away (seen on headless GNOME
  // Shell: the window got the keyboard, Qt called it inactive until the next
  // focus change, a jump's heading waited for it and the editor pasted the
  // user's clipboard instead).
  void SetFocusCheck(std::function<std::optional<bool>()> programHasFocus);

 private:
  // Runs `change` now when the program is in front (with `settle`, waits
  // until the compositor has taken it), else once it is; `content` is what
  // the clipboard then holds.
  void WhenInFront(std::function<void()> change, bool settle, std::vector<ClipboardFormat> content);
  // Makes one of our own changes, whose notices are then no one else's;
  // `empties` when it leaves the clipboard empty.
  void Ours(const std::function<void()>& change, bool empties);
  bool InFront() const;

  class Watch;
  QtClipboard inner_;
  std::unique_ptr<Watch> watch_;
  std::function<std::optional<bool>()> programHasFocus_;
};

}  // namespace kivra
