// What Kivra's KWin script reports after each command: the normal windows,
// top of the stack first where KWin says so, and which one is active.
// Parsed from the script's JSON; internal to the KWin driver.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivra::kwin {

struct KWinWindow {
  std::string id;             // KWin's internal id of the window (a UUID)
  std::string caption;        // UTF-8
  std::string resourceClass;  // "org.kde.kwrite" (app id) or an X11 class
  std::string desktopFile;    // "org.kde.kwrite"
  uint32_t pid = 0;
  bool active = false;
  bool minimized = false;
  bool keepAbove = false;
};

struct WindowReport {
  int64_t seq = 0;   // the command it answers
  bool ok = false;   // the command found its window and was done
  std::string active;  // id of the active window; "" when none is
  std::vector<KWinWindow> windows;
};

// nullopt when the text is no report (not JSON, or not the script's shape).
std::optional<WindowReport> ParseWindowReport(std::string_view json);

}  // namespace kivra::kwin
