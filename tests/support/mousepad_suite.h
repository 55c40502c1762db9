// A GoogleTest suite that drives mousepad windows on one private X session,
// set up once for the whole suite. A test skips (fails where X11 is
// required) when a tool or the session is missing.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/mousepad_window.h"
#include "tests/support/x11_required.h"
#include "tests/support/x11_session.h"

namespace kivra::xsession {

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
  static WindowId FindTitled(const std::string& title) { return xsession::FindTitled(Desktop(), title); }

  inline static std::string skipReason_;
  inline static MousepadSession* mousepad_ = nullptr;
};

}  // namespace kivra::xsession
