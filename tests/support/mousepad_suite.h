// A GoogleTest suite that drives mousepad windows on one private X session,
// set up once for the whole suite. A test skips (fails where X11 is
// required) when a tool or the session is missing.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/mousepad_window.h"
#include "tests/support/x11_required.h"
#include "tests/support/x11_session.h"
#include "vbfunc/send_key_script.h"

namespace kivra::testing {

class MousepadSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skipReason_ = X11Session::MissingTools({"Xvfb", "openbox", "mousepad", "xdotool", "dbus-daemon"});
    if (!skipReason_.empty()) return;
    mousepad_ = new MousepadSession;
    skipReason_ = mousepad_->Start();
  }
  static void TearDownTestSuite() {
    delete mousepad_;
    mousepad_ = nullptr;
  }
  void SetUp() override {
    if (!skipReason_.empty()) KIVRA_SKIP_WITHOUT_X11(skipReason_);
  }

  static X11Session& Session() { return mousepad_->Session(); }
  static IDesktop& Desktop() { return mousepad_->Desktop(); }
  static const std::string& Dir() { return mousepad_->Dir(); }
  static WindowId FindTitled(const std::string& title) { return testing::FindTitled(Desktop(), title); }

  // Waits until the activated editor's text view takes keys, which nothing
  // on the server shows: a probe character and its BackSpace are typed
  // until mousepad marks the document changed ("*" before its title); the
  // text is as it was.
  static void WaitForTextFocus(IDesktop& desktop, const std::string& title, const KeyTarget& target) {
    for (int tries = 0; tries < 20 && FindTitled("*" + title) == 0; ++tries) {
      SendKeyScript(desktop, "z{BS}", target);
      WaitUntil([&] { return FindTitled("*" + title) != 0; }, 300);
    }
    EXPECT_NE(FindTitled("*" + title), 0u) << "the text view of " << title << " never took keys";
  }

  inline static std::string skipReason_;
  inline static MousepadSession* mousepad_ = nullptr;
};

}  // namespace kivra::testing
