// Where the program lives and how a file is read whole, with a Japanese
// message naming the path when it cannot be.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/kivra_error.h"
#include "config/messages.h"
#include "config/system_file.h"
#include "jString/codec.h"

namespace kivra {

namespace {

std::string ReasonText(int err) {
  switch (err) {
    case ENOENT: return Message(Msg::kFileMissing);
    case EACCES: return Message(Msg::kReadNotPermitted);
    case EISDIR: return Message(Msg::kIsFolder);
    default: return Message(Msg::kCannotRead);
  }
}

[[noreturn]] void ThrowFileError(const std::string& path, int err) {
  // Paths are the desktop's UTF-8; messages are CP932.
  throw FileError(Utf8ToCp932(path) + " " + ReasonText(err));
}

}  // namespace

std::string ProgramDir() {
  std::string buffer(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return "./";
  buffer.resize(static_cast<size_t>(n));
  const size_t slash = buffer.rfind('/');
  return slash == std::string::npos ? "./" : buffer.substr(0, slash + 1);
}

std::string ReadFileBytes(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowFileError(path, errno);
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    ThrowFileError(path, EISDIR);
  }
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      ThrowFileError(path, err);
    }
    bytes.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return bytes;
}

}  // namespace kivra
