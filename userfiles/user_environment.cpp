/*
 * Reads environment variables into a plain struct and derives the configuration and cache
 * directories from it. FromProcess hands Var to FromLookup, so both share one list of names.
 * Values are stored as found; relative paths are passed over when a directory is derived.
 */
#include "userfiles/user_environment.h"

#include <cstdlib>

namespace kivra {
namespace {

std::string Var(const char* name) {
  const char* value = std::getenv(name);
  // A null pointer must not reach the std::string constructor, so unset becomes empty.
  return value != nullptr ? value : "";
}

std::string XdgOrHome(const std::string& xdg, const std::string& home, const char* below) {
  if (IsAbsolutePath(xdg)) return xdg;
  // A home of "/" gives "/.config", not "//.config".
  if (IsAbsolutePath(home)) return home + (home.back() == '/' ? "" : "/") + below;
  return "";
}

}  // namespace

UserEnvironment UserEnvironment::FromProcess() { return FromLookup(Var); }

UserEnvironment UserEnvironment::FromLookup(
    const std::function<std::string(const char*)>& variable) {
  UserEnvironment env;
  env.home = variable("HOME");
  env.xdgConfigHome = variable("XDG_CONFIG_HOME");
  env.xdgConfigDirs = variable("XDG_CONFIG_DIRS");
  env.xdgCacheHome = variable("XDG_CACHE_HOME");
  env.xdgRuntimeDir = variable("XDG_RUNTIME_DIR");
  env.tmpDir = variable("TMPDIR");
  return env;
}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string ConfigHome(const UserEnvironment& env) {
  return XdgOrHome(env.xdgConfigHome, env.home, ".config");
}

std::string CacheHome(const UserEnvironment& env) {
  return XdgOrHome(env.xdgCacheHome, env.home, ".cache");
}

}  // namespace kivra
