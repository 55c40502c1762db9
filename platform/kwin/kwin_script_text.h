// The text of script/kivra_windows.js, built into the program.
#pragma once

namespace kivra::kwin {
extern const char* const kWindowsScript;
}  // namespace kivra::kwin
