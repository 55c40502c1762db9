#include "userfiles/readings_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/kivra_error.h"
#include "jString/codec.h"

namespace kivra {
namespace {

constexpr char kPrefix[] = "reading-";
constexpr char kSuffix[] = ".txt";

bool IsReadingName(const std::string& name) {
  return name.starts_with(kPrefix) && name.ends_with(kSuffix);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// mkdir -p, the last part private to the user.
bool MakeDirs(const std::string& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return false;
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  chmod(dir.c_str(), 0700);
  return access(dir.c_str(), W_OK) == 0;
}

}  // namespace

bool TypeableOnAnyLayout(const std::string& path) {
  return std::all_of(path.begin(), path.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

std::string ReadingsDir(const UserEnvironment& env) {
  if (const std::string cache = CacheHome(env); !cache.empty()) {
    const std::string dir = cache + (cache.back() == '/' ? "" : "/") + "kivra";
    if (TypeableOnAnyLayout(dir)) return dir;
  }
  if (IsAbsolutePath(env.xdgRuntimeDir)) {
    const std::string dir = env.xdgRuntimeDir +
                            (env.xdgRuntimeDir.back() == '/' ? "" : "/") + "kivra-readings";
    if (TypeableOnAnyLayout(dir)) return dir;
  }
  return "";
}

std::string NewReadingPath(const UserEnvironment& env, std::time_t now) {
  const std::string dir = ReadingsDir(env);
  if (dir.empty())
    throw FileError(Utf8ToCp932(
        "ファイル出力で読み込む先のフォルダがありません。\r\n"
        "保存ダイアログに打ち込むパスは半角英数字（ASCII）だけでなければなりません。\r\n"
        "環境変数 XDG_CACHE_HOME に半角英数字だけのフォルダを設定してください"));
  if (!MakeDirs(dir))
    throw FileError(Utf8ToCp932(dir) + Utf8ToCp932(" を作れないか、書き込めません"));
  PruneReadings(dir, now);

  std::tm local {};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = dir + "/" + kPrefix + stamp;
  std::string path = base + kSuffix;
  for (int n = 2; Exists(path); ++n) path = base + "-" + std::to_string(n) + kSuffix;
  return path;
}

std::vector<std::string> ReadingsToPrune(std::vector<ReadingFile> files, std::time_t now) {
  std::erase_if(files, [](const ReadingFile& f) { return !IsReadingName(f.name); });
  // Newest first; equal times by name, so the choice does not depend on the
  // order the directory listed them in.
  std::sort(files.begin(), files.end(), [](const ReadingFile& a, const ReadingFile& b) {
    return a.modified != b.modified ? a.modified > b.modified : a.name > b.name;
  });
  std::vector<std::string> prune;
  for (size_t i = kReadingsKeptNewest; i < files.size(); ++i)
    if (now - files[i].modified > kReadingsKeptYoungerThan) prune.push_back(files[i].name);
  return prune;
}

void PruneReadings(const std::string& dir, std::time_t now) {
  std::vector<ReadingFile> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
       it.increment(error)) {
    struct stat st {};
    const std::string name = it->path().filename().string();
    if (lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
      files.push_back({name, st.st_mtime});
  }
  for (const std::string& name : ReadingsToPrune(std::move(files), now))
    std::remove((dir + "/" + name).c_str());
}

}  // namespace kivra
