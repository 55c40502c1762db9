/*
 * Supplies a CreateSystemDesktop that drives nothing and returns the null desktop.
 */
#include "platform/desktop/null_desktop.h"
#include "platform/desktop/system_desktop.h"

namespace kivra {

std::unique_ptr<IDesktop> CreateSystemDesktop(std::function<void()> pump) {
  return CreateNullDesktop(std::move(pump));
}

}  // namespace kivra
