#include "config/system_file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/kivra_error.h"
#include "config/messages.h"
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

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
  // Paths are the desktop's UTF-8; messages are CP932.
  throw FileError(Utf8ToCp932(path) + " " + reason);
}

// Closes the descriptor on every way out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

std::string UntrustedSystemFileReason(uid_t owner, mode_t mode, uid_t self) {
  if (owner != self && owner != 0) return Message(Msg::kSysOwnedByOther);
  if ((mode & (S_IWGRP | S_IWOTH)) != 0) return Message(Msg::kSysWritableByOthers);
  return {};
}

std::string ReadSystemFileBytes(const std::string& path) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer. A regular
  // file's reads are not affected by it.
  const Fd file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) Refuse(path, ReasonText(errno));
  struct stat st {};
  if (fstat(file.fd, &st) != 0) Refuse(path, ReasonText(errno));
  if (S_ISDIR(st.st_mode)) Refuse(path, ReasonText(EISDIR));
  if (!S_ISREG(st.st_mode)) Refuse(path, Message(Msg::kSysNotRegularFile));
  if (const std::string why = UntrustedSystemFileReason(st.st_uid, st.st_mode, geteuid());
      !why.empty())
    Refuse(path, why);
  const std::string tooLarge =
      MessageWith(Msg::kSysTooLarge, {std::to_string(kSystemFileMaxBytes >> 20)});
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > kSystemFileMaxBytes)
    Refuse(path, tooLarge);

  // The size is checked again while reading: the file may grow meanwhile.
  std::string bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  char chunk[65536];
  while (bytes.size() <= kSystemFileMaxBytes) {
    const ssize_t n = read(file.fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      Refuse(path, ReasonText(errno));
    }
    bytes.append(chunk, static_cast<size_t>(n));
  }
  if (bytes.size() > kSystemFileMaxBytes) Refuse(path, tooLarge);
  return bytes;
}

}  // namespace kivra
