// Closing modal boxes from a test. A box shown by exec() blocks the test
// until someone closes it; a one-shot timer that misses the box (too early,
// or the box never comes) leaves exec() waiting forever. WhileModal polls
// until the box is really up, hands it to the test, and fails the test
// (closing whatever is left) instead of hanging.
#pragma once

#include <QApplication>
#include <QWidget>
#include <functional>

namespace kivra::testing {

inline constexpr int kModalTimeoutMs = 5000;

// Runs `open`, which must show a modal box and return once it is closed.
// As soon as a modal widget `Box` is active, `handle` is called with it and
// must close it. Fails the test when no such box comes within timeoutMs, or
// when `handle` leaves it open; in both cases the active modal widget is
// rejected so that `open` returns. Returns whether the box was handled.
bool WhileModalWidget(const std::function<void()>& open,
                      const std::function<QWidget*()>& findBox,
                      const std::function<void(QWidget*)>& handle, const char* what,
                      int timeoutMs);

template <class Box>
bool WhileModal(const std::function<void()>& open, const std::function<void(Box&)>& handle,
                int timeoutMs = kModalTimeoutMs) {
  return WhileModalWidget(
      open, [] { return static_cast<QWidget*>(qobject_cast<Box*>(QApplication::activeModalWidget())); },
      [&](QWidget* box) { handle(*static_cast<Box*>(box)); }, Box::staticMetaObject.className(),
      timeoutMs);
}

}  // namespace kivra::testing
