// Kivra's shell extension seen from the program: the window list, the
// active window, activation and the band above, over the D-Bus interface
// the extension exports on the shell's own name. Internal to the GNOME
// driver.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivra::gnome {

inline constexpr const char* kShellService = "org.gnome.Shell";
inline constexpr const char* kWindowsPath = "/org/kivra/Kivra/Windows";
inline constexpr const char* kWindowsInterface = "org.kivra.Kivra.Windows1";

struct ShellWindow {
  uint64_t id = 0;
  std::string title;    // UTF-8
  std::string wmClass;
  std::string appId;    // "org.xfce.mousepad"; "" when the shell knows no app
  uint32_t pid = 0;     // 0 when unknown
  bool focused = false;
  bool minimized = false;
};

// Each call is one blocking round trip to the shell; nullopt / false when
// the extension does not answer (not installed, not enabled, the shell gone).
std::optional<std::vector<ShellWindow>> ListShellWindows();  // top of the stack first
std::optional<uint64_t> ShellActiveWindow();                 // 0: no focus
bool ActivateShellWindow(uint64_t id);
bool SetShellWindowAbove(uint64_t id, bool above);

}  // namespace kivra::gnome
