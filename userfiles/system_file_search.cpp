/*
 * Builds the ordered list of paths where the system file may lie, and picks one path for the help
 * file. Candidates are returned without checking that they exist; only the help file beside the
 * program is looked up on disk. Both searches fall back to InstalledDataDir, and programDir must
 * end with '/' because names are appended to it directly.
 */
#include "userfiles/system_file_search.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#ifndef KIVRA_BIN_TO_DATA
#error "KIVRA_BIN_TO_DATA must give the data directory relative to the program's"
#endif

namespace kivra {
namespace {

constexpr char kSystemFileName[] = "kivra.sys";
constexpr char kHelpFileName[] = "KIVRA.hlp";
constexpr char kDefaultConfigDirs[] = "/etc/xdg";

// Follows links, so a link to a regular file counts.
bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void AddOnce(std::vector<std::string>& list, std::string path) {
  if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(std::move(path));
}

std::string InDir(const std::string& dir, const std::string& rest) {
  return dir.empty() || dir.back() == '/' ? dir + rest : dir + "/" + rest;
}

}  // namespace

std::string InstalledDataDir(const std::string& programDir) {
  // Normalizing only edits the text, so ".." is resolved without following links or needing the
  // directory to exist.
  std::string dir =
      std::filesystem::path(programDir + KIVRA_BIN_TO_DATA).lexically_normal().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::vector<std::string> SystemFileCandidates(const std::string& programDir,
                                              const UserEnvironment& env) {
  std::vector<std::string> places;
  places.push_back(programDir + kSystemFileName);
  if (const std::string home = ConfigHome(env); !home.empty())
    AddOnce(places, InDir(home, "kivra/") + kSystemFileName);

  const std::string dirs = env.xdgConfigDirs.empty() ? kDefaultConfigDirs : env.xdgConfigDirs;
  // "/a::/b" gives "/a", an empty piece that is skipped, then "/b"; begin is then 7, past size 6,
  // which ends the loop.
  for (size_t begin = 0; begin <= dirs.size();) {
    size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(begin, end - begin);
    if (IsAbsolutePath(dir)) AddOnce(places, InDir(dir, "kivra/") + kSystemFileName);
    begin = end + 1;
  }
  AddOnce(places, InstalledDataDir(programDir) + kSystemFileName);
  return places;
}

std::string FindHelpFile(const std::string& programDir) {
  const std::string beside = programDir + kHelpFileName;
  if (IsRegularFile(beside)) return beside;
  return InstalledDataDir(programDir) + kHelpFileName;
}

}  // namespace kivra
