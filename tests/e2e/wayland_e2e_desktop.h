// What the Wayland desktops share: programs run in the session as its user,
// Kivra's Wayland clipboard, the user's clipboard through wl-copy and
// wl-paste, and the caret read from the editor's text view over AT-SPI (in
// the session, as its user: the bus the editors registered on).
#pragma once

#include <QWindow>

#include <memory>
#include <string>
#include <vector>

#include "jString/codec.h"
#include "platform/qt/wayland_clipboard.h"
#include "tests/e2e/e2e_desktop.h"
#include "tests/support/x11_session.h"

namespace kivra::e2e {

template <class Session>
class WaylandE2EDesktop : public E2EDesktop {
 public:
  const std::string& Home() const override { return session_->Home(); }
  pid_t Launch(const std::vector<std::string>& argv) override { return session_->Launch(argv); }
  void Stop(pid_t pid) override { session_->Stop(pid); }
  std::string InSession(const std::string& command) const override {
    return session_->InSession(command);
  }
  std::string TitlePattern(const EditorRow& row) const override { return row.waylandTitlePattern; }

  IDesktop& KivraDesktop() override { return *desktop_; }
  std::unique_ptr<IClipboard> MakeKivraClipboard() override {
    return std::make_unique<WaylandClipboard>();
  }
  WindowId KivraWindowId(QWindow& window) override {
    const std::string title = window.title().toStdString();
    for (WindowId w : desktop_->WindowsTopDown())
      if (Cp932ToUtf8(desktop_->WindowTitle(w)) == title) return w;
    return 0;
  }
  bool ClipboardNeedsFocus() const override { return true; }

  std::string ClipboardSeenByOthers() override {
    return RunPumping(InSession("wl-paste --no-newline 2>/dev/null"));
  }
  void CopyAsTheUser(const std::string& text) override {
    Launch({"wl-copy", "--foreground", text});
  }

  // Once two readings a moment apart agree: the editor handles keys in its
  // own time.
  int CaretLine(const EditorRow& row, const std::string&, const std::string&) override {
    const std::string command = InSession(std::string("python3 ") + KIVRA_TEST_SUPPORT_DIR +
                                          "atspi_caret.py " + row.accessibleName);
    std::string last = "none", now;
    testing::WaitUntil([&] {
      E2EWait(100);
      now = RunPumping(command);
      const bool settled = now == last && !now.empty();
      last = now;
      return settled;
    }, 5000);
    return now.empty() ? -1 : std::atoi(now.c_str());
  }
  bool ShowsText(const EditorRow& row) override {
    // "LINE OFFSET FOCUS CHARACTERS"
    const std::string out = RunPumping(InSession(std::string("python3 ") + KIVRA_TEST_SUPPORT_DIR +
                                                 "atspi_caret.py " + row.accessibleName));
    const size_t last = out.find_last_of(' ');
    return last != std::string::npos && std::atoi(out.c_str() + last + 1) > 0;
  }

 protected:
  std::unique_ptr<Session> session_;
  std::unique_ptr<IDesktop> desktop_;
};

}  // namespace kivra::e2e
