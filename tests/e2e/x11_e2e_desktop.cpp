// X11: a private Xvfb with openbox, Qt on xcb. The user's hand is xdotool
// and xclip; where the caret landed is read back by a marker xdotool types
// at the start of the caret's line, saved and found in the file.
#include <QWindow>

#include <cstdlib>
#include <filesystem>

#include "config/target_quirks.h"
#include "jString/codec.h"
#include "platform/desktop/x11_desktop.h"
#include "platform/qt/qt_ports.h"
#include "tests/e2e/e2e_desktop.h"
#include "tests/support/x11_session.h"

namespace kivra::e2e {
namespace {

using testing::ReadFile;
using testing::WaitUntil;

std::string Replace(std::string text, const std::string& key, const std::string& value) {
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

class X11E2EDesktop : public E2EDesktop {
 public:
  std::string Name() const override { return "x11"; }
  std::vector<std::string> Tools() const override {
    return {"Xvfb", "openbox", "xdotool", "xclip", "dbus-daemon"};
  }
  std::string Start() override {
    session_ = std::make_unique<testing::X11Session>();
    if (!session_->Start(true)) return "X session: " + session_->Error();
    session_->ExportToThisProcess();
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return "";
  }
  const std::string& Home() const override { return session_->Home(); }
  void WriteUserFile(const std::string& path, const std::string& bytes) override {
    testing::WriteFile(path, bytes);
  }
  void MakeUserFolder(const std::string& path) override { std::filesystem::create_directories(path); }
  pid_t Launch(const std::vector<std::string>& argv) override { return session_->Launch(argv); }
  void Stop(pid_t pid) override { session_->Stop(pid); }
  std::string InSession(const std::string& command) const override { return command; }
  std::string TitlePattern(const EditorRow& row) const override { return row.titlePattern; }

  std::string MakeKivraSide(std::function<void()> pump) override {
    desktop_ = CreateX11Desktop(std::move(pump));
    return desktop_ == nullptr ? "Kivra's X11 desktop did not start" : "";
  }
  IDesktop& KivraDesktop() override { return *desktop_; }
  std::unique_ptr<IClipboard> MakeKivraClipboard() override { return std::make_unique<QtClipboard>(); }
  void ShowKivraWindow(QWindow& window) override { window.show(); }
  WindowId KivraWindowId(QWindow& window) override { return static_cast<WindowId>(window.winId()); }
  bool ClickKivra(QWindow& window) override {
    int status = -1;
    RunPumping("xdotool mousemove --window " + std::to_string(window.winId()) + " 20 20 click 1",
               &status);
    return status == 0;
  }
  bool ClipboardNeedsFocus() const override { return false; }

  std::string ClipboardSeenByOthers() override {
    return RunPumping("xclip -o -selection clipboard 2>/dev/null");
  }
  void CopyAsTheUser(const std::string& text) override {
    const std::string file = session_->Home() + "/user-text.txt";
    testing::WriteFile(file, text);
    session_->Launch({"xclip", "-quiet", "-selection", "clipboard", "-i", file});
  }

  int CaretLine(const EditorRow& row, const std::string& docPath, const std::string& marker) override {
    // An editor whose find runs asynchronously also closes its find bar in
    // its own time, and xdotool's marker could go into the bar; its caret is
    // read over AT-SPI instead, as on the Wayland desktops: once the text has
    // the focus again (the jump has ended) and two readings a moment apart
    // agree.
    if (QuirksOfTarget(Utf8ToCp932(row.target)).findWaitMs > 0 && !row.accessibleName.empty()) {
      const std::string command = std::string("/usr/bin/python3 ") + KIVRA_TEST_SUPPORT_DIR +
                                  "atspi_caret.py " + row.accessibleName + " 2>/dev/null";
      std::string last = "none", now;
      WaitUntil([&] {
        E2EWait(100);
        // "LINE OFFSET FOCUS CHARACTERS"
        now = RunPumping(command);
        const bool settled = now == last && now.find(" focused ") != std::string::npos;
        last = now;
        return settled;
      }, 5000);
      return now.find(" focused ") == std::string::npos ? -1 : std::atoi(now.c_str());
    }
    for (const std::string& step : row.markAndSave) {
      int status = -1;
      RunPumping("xdotool " + Replace(step, "{mark}", marker), &status);
      if (status != 0) return -1;
    }
    int line = -1;
    WaitUntil([&] {
      E2EWait(0);
      const std::string text = ReadFile(docPath);
      int number = 0;
      for (size_t start = 0; start < text.size(); ++number) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        if (text.compare(start, marker.size(), marker) == 0) line = number;
        start = nl + 1;
      }
      return line >= 0;
    }, 5000);
    return line;
  }

  void DropKivraSide() override { desktop_.reset(); }

 private:
  std::unique_ptr<testing::X11Session> session_;
  std::unique_ptr<IDesktop> desktop_;
};

}  // namespace

std::unique_ptr<E2EDesktop> MakeX11E2EDesktop() { return std::make_unique<X11E2EDesktop>(); }

}  // namespace kivra::e2e
