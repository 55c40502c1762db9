// The desktop an end-to-end row runs on, as the test needs it: a private
// session started and left behind, programs run in it as its user, the
// user's own hand (a click on Kivra's window, the user's clipboard) and an
// independent view of where the editor's caret is. Kivra's side (its
// IDesktop and clipboard) is made here too, as the program makes it there.
// One implementation per desktop: X11 (Xvfb + openbox), sway, GNOME Shell,
// KWin.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/ports.h"
#include "tests/e2e/editor_rows.h"
#include "tests/support/child_process.h"

class QWindow;

namespace kivra::e2e {

class E2EDesktop {
 public:
  virtual ~E2EDesktop() = default;

  // "x11", "sway", "gnome", "kwin": the --desktop= value and the row's list.
  virtual std::string Name() const = 0;
  // The programs the session needs besides the editor's.
  virtual std::vector<std::string> Tools() const = 0;
  // Starts the session and points this process at it, before the Qt
  // application exists; "" or what went wrong.
  virtual std::string Start() = 0;

  virtual const std::string& Home() const = 0;
  // A file or folder the editor (the session's user) may write.
  virtual void WriteUserFile(const std::string& path, const std::string& bytes) = 0;
  virtual void MakeUserFolder(const std::string& path) = 0;
  // Starts a program in the session as its user; its PID.
  virtual pid_t Launch(const std::vector<std::string>& argv) = 0;
  virtual void Stop(pid_t pid) = 0;
  // A shell command line that runs `command` in the session as its user.
  virtual std::string InSession(const std::string& command) const = 0;
  // The row's title pattern here (see EditorRow).
  virtual std::string TitlePattern(const EditorRow& row) const = 0;

  // With the Qt application in place: Kivra's desktop and clipboard as the
  // program makes them here, and the user's hand; "" or what went wrong.
  virtual std::string MakeKivraSide(std::function<void()> pump) = 0;
  // Kivra's desktop and the user's hand go, before the Qt application does.
  virtual void DropKivraSide() = 0;
  virtual IDesktop& KivraDesktop() = 0;
  virtual std::unique_ptr<IClipboard> MakeKivraClipboard() = 0;
  // How Kivra's window is shown: where the user's hand can find it.
  virtual void ShowKivraWindow(QWindow& window) = 0;
  // Kivra's window in its desktop's list.
  virtual WindowId KivraWindowId(QWindow& window) = 0;
  // The user clicks in Kivra's window (in front already); false when the
  // hand could not.
  virtual bool ClickKivra(QWindow& window) = 0;
  // Whether Kivra sees the clipboard only while it has the focus (Wayland).
  virtual bool ClipboardNeedsFocus() const = 0;

  // The user's clipboard as another program sees it, and the user's copy of
  // `text` there (owned by another program).
  virtual std::string ClipboardSeenByOthers() = 0;
  virtual void CopyAsTheUser(const std::string& text) = 0;

  // The 0-based line of the editor's caret, told by a route of the test's
  // own; -1 when it cannot tell. `marker` is free to be typed at the line's
  // start, `docPath` is the document the editor shows.
  virtual int CaretLine(const EditorRow& row, const std::string& docPath,
                        const std::string& marker) = 0;
  // Whether the editor's text view holds text yet, told by a route of the
  // test's own (an editor that shows its title while it still loads loses
  // the keys sent meanwhile); true where the desktop has no such route.
  virtual bool ShowsText(const EditorRow&) { return true; }
};

// The desktop of a --desktop= name; nullptr for an unknown one.
std::unique_ptr<E2EDesktop> MakeE2EDesktop(const std::string& name);

// A command's output while Kivra's events keep flowing (it may be asked for
// the clipboard meanwhile); its exit status in *status.
std::string RunPumping(const std::string& command, int* status = nullptr);
// What RunPumping and the desktops run between polls: the test's own waiter.
void SetE2EWait(std::function<void(int ms)> wait);
void E2EWait(int ms);

using testing::ShellQuoted;

}  // namespace kivra::e2e
