// The parts of the process environment that decide where a user's files go.
// Held as plain values so that tests can describe any machine.
#pragma once

#include <functional>
#include <string>

namespace kivra {

struct UserEnvironment {
  std::string home;           // $HOME
  std::string xdgConfigHome;  // $XDG_CONFIG_HOME
  std::string xdgConfigDirs;  // $XDG_CONFIG_DIRS, colon-separated
  std::string xdgCacheHome;   // $XDG_CACHE_HOME
  std::string xdgRuntimeDir;  // $XDG_RUNTIME_DIR
  std::string tmpDir;         // $TMPDIR

  // Unset variables are empty.
  static UserEnvironment FromProcess();
  // The same from any source of variables (name → value, empty when unset).
  static UserEnvironment FromLookup(const std::function<std::string(const char*)>& variable);
};

// The base-directory rule: a relative path in an XDG variable is invalid and
// ignored, so that a stray "." never makes Kivra write into the working
// directory.
bool IsAbsolutePath(const std::string& path);

// $XDG_CONFIG_HOME, else ~/.config; empty when neither is usable.
std::string ConfigHome(const UserEnvironment& env);
// $XDG_CACHE_HOME, else ~/.cache; empty when neither is usable.
std::string CacheHome(const UserEnvironment& env);

}  // namespace kivra
