/*
 * Wraps a null desktop and adds a name and a reason to it. Desktop calls go through
 * ForwardingDesktop to the null one; the two lookup functions reach the added data by casting an
 * IDesktop back to the wrapper type.
 */
#include "platform/desktop/undriven_desktop.h"

#include "platform/desktop/forwarding_desktop.h"
#include "platform/desktop/null_desktop.h"

namespace kivra {
namespace {

class UndrivenDesktop : public ForwardingDesktop {
 public:
  // The base is initialised before the members, so it binds to the object while the parameter
  // still owns it; the move into null_ leaves that object in place.
  UndrivenDesktop(std::unique_ptr<IDesktop> null, std::string name, UndrivenReason reason)
      : ForwardingDesktop(*null), null_(std::move(null)), name_(std::move(name)), reason_(reason) {}
  const std::string& Name() const { return name_; }
  UndrivenReason Reason() const { return reason_; }

 private:
  std::unique_ptr<IDesktop> null_;
  std::string name_;
  UndrivenReason reason_;
};

}  // namespace

std::unique_ptr<IDesktop> CreateUndrivenDesktop(std::function<void()> pump, std::string name,
                                                UndrivenReason reason) {
  return std::make_unique<UndrivenDesktop>(CreateNullDesktop(std::move(pump)), std::move(name),
                                           reason);
}

std::string UndrivenDesktopName(IDesktop& desktop) {
  // Matches only the object itself: a decorator around an undriven desktop gives an empty name.
  const auto* undriven = dynamic_cast<const UndrivenDesktop*>(&desktop);
  return undriven != nullptr ? undriven->Name() : std::string();
}

UndrivenReason UndrivenDesktopReason(IDesktop& desktop) {
  const auto* undriven = dynamic_cast<const UndrivenDesktop*>(&desktop);
  return undriven != nullptr ? undriven->Reason() : UndrivenReason::kNoDriver;
}

}  // namespace kivra
