#include "userfiles/private_temp_dir.h"

#include <fcntl.h>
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

[[noreturn]] void Throw(const std::string& path, Msg message) {
  throw FileError(MessageWith(message, {Utf8ToCp932(path)}));
}

}  // namespace

PrivateTempDir::PrivateTempDir(UserEnvironment env) : env_(std::move(env)) {}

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
