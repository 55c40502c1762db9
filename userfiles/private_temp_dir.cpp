#include "userfiles/private_temp_dir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/kivra_error.h"
#include "config/messages.h"
#include "jString/codec.h"

namespace kivra {
namespace {

constexpr mode_t kDirMode = 0700;
constexpr mode_t kFileMode = 0600;

// A directory we just made must still be ours and private when we use it:
// a directory that is a link, someone else's, or open to others is refused.
bool IsOurPrivateDir(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

std::string MakeTemp(std::string pattern) {
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

// kivra-<pid> when it is free; a second holder in the same process, or a
// directory left by an earlier process of the same pid, gets a fresh name.
std::string MakeInRuntimeDir(const std::string& runtimeDir) {
  const std::string named = runtimeDir + "/kivra-" + std::to_string(getpid());
  if (mkdir(named.c_str(), kDirMode) == 0) return named;
  if (errno != EEXIST) return "";
  return MakeTemp(named + "-XXXXXX");
}

// The process a name kivra-<pid> or kivra-<pid>-XXXXXX was made for; 0 when
// the name is not of that form.
pid_t HolderOf(const std::string& name) {
  static const std::string kPrefix = "kivra-";
  if (name.rfind(kPrefix, 0) != 0) return 0;
  size_t i = kPrefix.size();
  long pid = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 100000000; ++i)
    pid = pid * 10 + (name[i] - '0');
  if (i == kPrefix.size() || pid <= 0 || pid >= 100000000) return 0;
  if (i < name.size() && name[i] != '-') return 0;
  return static_cast<pid_t>(pid);
}

// A holder that was killed or crashed left its directory, with the user's
// clipboard text in it. Only this user's private directories of processes
// that no longer exist go; a live process of that number keeps its own.
void RemoveStaleDirs(const std::string& runtimeDir) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(runtimeDir, error), end; !error && it != end;
       it.increment(error)) {
    const pid_t holder = HolderOf(it->path().filename().string());
    if (holder == 0 || kill(holder, 0) == 0 || errno != ESRCH) continue;
    const std::string path = it->path().string();
    if (!IsOurPrivateDir(path)) continue;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
}

[[noreturn]] void Throw(const std::string& path, Msg message) {
  throw FileError(MessageWith(message, {Utf8ToCp932(path)}));
}

}  // namespace

PrivateTempDir::PrivateTempDir(UserEnvironment env) : env_(std::move(env)) {
  if (IsAbsolutePath(env_.xdgRuntimeDir)) RemoveStaleDirs(env_.xdgRuntimeDir);
}

PrivateTempDir::~PrivateTempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

const std::string& PrivateTempDir::Path() {
  if (!path_.empty()) return path_;
  std::string made;
  if (IsAbsolutePath(env_.xdgRuntimeDir)) made = MakeInRuntimeDir(env_.xdgRuntimeDir);
  if (made.empty()) {
    const std::string base = IsAbsolutePath(env_.tmpDir) ? env_.tmpDir : "/tmp";
    made = MakeTemp(base + "/kivra-XXXXXX");
    if (made.empty())
      Throw(base, Msg::kCannotMakeTempDir);
  }
  // mkdir honours the umask, which can only take bits away; make it exact.
  chmod(made.c_str(), kDirMode);
  if (!IsOurPrivateDir(made)) Throw(made, Msg::kTempDirNotPrivate);
  path_ = made;
  return path_;
}

std::string PrivateTempDir::WriteNewFile(const std::string& name, const std::string& bytes) {
  const std::string path = Path() + "/" + name;
  if (name.empty() || name.find('/') != std::string::npos)
    Throw(path, Msg::kBadTempFileName);
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
  if (fd < 0) Throw(path, Msg::kCannotWrite);
  fchmod(fd, kFileMode);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      unlink(path.c_str());
      Throw(path, Msg::kCannotWrite);
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) {
    unlink(path.c_str());
    Throw(path, Msg::kCannotWrite);
  }
  return path;
}

void PrivateTempDir::RemoveFiles() {
  if (path_.empty()) return;
  std::error_code error;
  for (std::filesystem::directory_iterator it(path_, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
}

}  // namespace kivra
