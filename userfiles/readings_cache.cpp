#include "userfiles/readings_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

#include "common/kivra_error.h"
#include "config/messages.h"
#include "jString/codec.h"

namespace kivra {
namespace {

constexpr std::string_view kPrefix = "reading-";
constexpr std::string_view kSuffix = ".txt";
constexpr std::string_view kClaimSuffix = ".claim";
// A name is tried with -2, -3 … after it; so many readings in one second
// mean something else is wrong.
constexpr int kMaxNamesPerSecond = 10000;

bool IsReadingName(const std::string& name) {
  return name.starts_with(kPrefix) && name.ends_with(kSuffix);
}

// ".reading-<stamp>.claim" for "reading-<stamp>.txt": hidden, so the save
// dialog lists only the copies.
std::string ClaimName(const std::string& readingName) {
  return "." + readingName.substr(0, readingName.size() - kSuffix.size()) +
         std::string(kClaimSuffix);
}

bool IsClaimName(const std::string& name) {
  return name.starts_with("." + std::string(kPrefix)) && name.ends_with(kClaimSuffix);
}

std::string ReadingNameOfClaim(const std::string& claim) {
  return claim.substr(1, claim.size() - 1 - kClaimSuffix.size()) + std::string(kSuffix);
}

std::string ClaimPathOf(const std::string& readingPath) {
  const size_t slash = readingPath.rfind('/');
  const size_t at = slash == std::string::npos ? 0 : slash + 1;
  return readingPath.substr(0, at) + ClaimName(readingPath.substr(at));
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// What the claim notes of a copy as read: any save by the editor changes the
// modification time (or, saving by a new file, the inode).
std::string Fingerprint(const struct stat& st) {
  return std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + " " +
         std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ino) + "\n";
}

std::string ReadClaim(const std::string& claimPath) {
  const int fd = open(claimPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";
  char buffer[128];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

bool UnchangedSinceRead(const std::string& readingPath, const struct stat& st) {
  return S_ISREG(st.st_mode) && ReadClaim(ClaimPathOf(readingPath)) == Fingerprint(st);
}

// Takes the name for this instance: its claim is created exclusively, so of
// two instances asking at once only one gets it. A copy of that name without
// a claim (from an older Kivra) keeps its name too.
bool Reserve(const std::string& readingPath) {
  const std::string claim = ClaimPathOf(readingPath);
  const int fd = open(claim.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    throw FileError(MessageWith(Msg::kCannotMakeReadingsDir, {Utf8ToCp932(claim)}));
  }
  close(fd);
  if (Exists(readingPath)) {
    unlink(claim.c_str());
    return false;
  }
  return true;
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
  if (dir.empty()) throw FileError(Message(Msg::kNoTypeableReadingsDir));
  if (!MakeDirs(dir))
    throw FileError(MessageWith(Msg::kCannotMakeReadingsDir, {Utf8ToCp932(dir)}));
  PruneReadings(dir, now);

  std::tm local {};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = dir + "/" + std::string(kPrefix) + stamp;
  for (int n = 1; n <= kMaxNamesPerSecond; ++n) {
    const std::string path =
        base + (n == 1 ? "" : "-" + std::to_string(n)) + std::string(kSuffix);
    if (Reserve(path)) return path;
  }
  throw FileError(MessageWith(Msg::kCannotMakeReadingsDir, {Utf8ToCp932(dir)}));
}

void RecordReadingAsRead(const std::string& readingPath) {
  if (!IsReadingName(std::filesystem::path(readingPath).filename().string())) return;
  struct stat st {};
  if (lstat(readingPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  // Only a claim this program made is written to; without one the copy is
  // simply never pruned.
  const int fd = open(ClaimPathOf(readingPath).c_str(),
                      O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  const std::string note = Fingerprint(st);
  if (write(fd, note.data(), note.size()) != static_cast<ssize_t>(note.size()))
    (void)ftruncate(fd, 0);  // a partial note matches nothing: the copy stays
  close(fd);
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
    if (now - files[i].modified > kReadingsKeptYoungerThan && files[i].unchangedSinceRead)
      prune.push_back(files[i].name);
  return prune;
}

void PruneReadings(const std::string& dir, std::time_t now) {
  std::vector<ReadingFile> files;
  std::set<std::string> readings, claims;
  std::error_code error;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
       it.increment(error)) {
    struct stat st {};
    const std::string name = it->path().filename().string();
    if (lstat(it->path().c_str(), &st) != 0) continue;
    if (IsClaimName(name)) {
      // A reading that never came (the save failed or was cancelled).
      if (now - st.st_mtime > kReadingsKeptYoungerThan) claims.insert(name);
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;
    readings.insert(name);
    files.push_back({name, st.st_mtime, UnchangedSinceRead(dir + "/" + name, st)});
  }
  for (const std::string& claim : claims)
    if (!readings.contains(ReadingNameOfClaim(claim))) unlink((dir + "/" + claim).c_str());
  for (const std::string& name : ReadingsToPrune(std::move(files), now)) {
    // Looked at again just before: a save since the listing keeps the copy.
    const std::string path = dir + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !UnchangedSinceRead(path, st)) continue;
    if (unlink(path.c_str()) == 0) unlink(ClaimPathOf(path).c_str());
  }
}

}  // namespace kivra
