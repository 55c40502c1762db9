#include "platform/desktop/x11_error_trap.h"

namespace kivra::x11 {
namespace {

thread_local ErrorTrap* t_innermost = nullptr;

}  // namespace

ErrorTrap::ErrorTrap(Display* display) : display_(display), outer_(t_innermost) {
  // Errors of requests sent before this scope belong to the scope that sent
  // them (or to the default handler), not to this one.
  XSync(display_, False);
  if (outer_ == nullptr) previousHandler_ = XSetErrorHandler(&ErrorTrap::Record);
  t_innermost = this;
}

ErrorTrap::~ErrorTrap() {
  XSync(display_, False);
  t_innermost = outer_;
  if (outer_ == nullptr) XSetErrorHandler(previousHandler_);
}

bool ErrorTrap::Failed() {
  XSync(display_, False);
  return failed_;
}

int ErrorTrap::Record(Display* display, XErrorEvent*) {
  // The innermost trap of this display takes the error; a trap of another
  // display (a second connection in the same thread) lets it pass outward.
  for (ErrorTrap* t = t_innermost; t != nullptr; t = t->outer_) {
    if (t->display_ == display) {
      t->failed_ = true;
      return 0;
    }
  }
  return 0;
}

}  // namespace kivra::x11
