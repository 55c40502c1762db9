// Where kivra.sys and the help file are looked for. A copy beside the
// executable wins, so a portable folder and a fresh build keep working; then
// the user's and the system's XDG configuration; last the sample installed
// with the program.
#pragma once

#include <string>
#include <vector>

#include "userfiles/user_environment.h"

namespace kivra {

// The system file's places in search order, without repeats:
// programDir/kivra.sys, ConfigHome/kivra/kivra.sys, each absolute directory
// of $XDG_CONFIG_DIRS (default /etc/xdg) + /kivra/kivra.sys, then the
// installed sample. programDir ends with '/'.
std::vector<std::string> SystemFileCandidates(const std::string& programDir,
                                              const UserEnvironment& env);

// <prefix>/share/kivra/ for an executable in <prefix>/bin/, worked out from
// the executable's own directory; ends with '/'.
std::string InstalledDataDir(const std::string& programDir);

// The help file: beside the executable when there is one, else the
// installed one (returned even when missing, so a message can name it).
std::string FindHelpFile(const std::string& programDir);

}  // namespace kivra
