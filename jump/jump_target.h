// Where a chosen heading goes: an application, one of the system file's
// targets, which a jump drives by that target's scripts (and from which a
// Start may read the document); or the clipboard alone.
#pragma once

#include <string>
#include <utility>

#include "config/sys_keys.h"
#include "config/target_quirks.h"

namespace kivra {

class JumpTarget {
 public:
  static JumpTarget Clipboard(std::string name) { return JumpTarget(std::move(name), true, {}); }
  static JumpTarget Application(std::string name, TargetQuirks quirks = {}) {
    return JumpTarget(std::move(name), false, quirks);
  }

  bool IsClipboard() const { return clipboard_; }
  // The name as the target list shows it (CP932): the key of the target's
  // scripts, and the title its window is looked for by.
  const std::string& Name() const { return name_; }
  const TargetQuirks& Quirks() const { return quirks_; }

 private:
  JumpTarget(std::string name, bool clipboard, TargetQuirks quirks)
      : name_(std::move(name)), clipboard_(clipboard), quirks_(quirks) {}
  std::string name_;
  bool clipboard_;
  TargetQuirks quirks_;
};

// The target of a name in the target list: the list's last entry (or a
// target the system file gives the same name) is the clipboard.
inline JumpTarget JumpTargetNamed(const std::string& cp932Name) {
  if (cp932Name == syskeys::Get().clipboardTarget) return JumpTarget::Clipboard(cp932Name);
  return JumpTarget::Application(cp932Name, QuirksOfTarget(cp932Name));
}

}  // namespace kivra
