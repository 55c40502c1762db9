/*
 * Reads a file whole through a single descriptor and throws FileError, path first and reason
 * after, on whatever rules it out. The open comes first, then type, owner and mode, and size are
 * judged from one fstat of that descriptor, so a path replaced after the open changes nothing. The
 * bytes are read last, against the same size limit.
 */
#include "config/system_file_bytes.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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
  // May hold -1 from a failed open, which the destructor skips. Refuse throws, so this destructor
  // is what closes the file on a refusal.
  int fd;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

std::string UntrustedSystemFileReason(uid_t owner, mode_t mode, uid_t self,
                                      bool groupIsOwnersAlone) {
  // The owner is judged before the mode, so another user's file gets the owner message even when
  // it is also writable by others. With self 1000, a root file of mode 0644 passes, and one of
  // mode 0664 is refused unless groupIsOwnersAlone.
  if (owner != self && owner != 0) return Message(Msg::kSysOwnedByOther);
  if ((mode & S_IWOTH) != 0) return Message(Msg::kSysWritableByOthers);
  if ((mode & S_IWGRP) != 0 && !groupIsOwnersAlone) return Message(Msg::kSysWritableByOthers);
  return {};
}

bool GroupIsOwnersAlone(uid_t owner, gid_t group) {
  std::vector<char> buffer(16384);
  passwd pw{};
  passwd* user = nullptr;
  // getpwuid_r returns 0 with a null result when the user has no entry, so both are tested. A
  // failed lookup counts as not private, which leaves a group-writable file refused.
  if (getpwuid_r(owner, &pw, buffer.data(), buffer.size(), &user) != 0 || user == nullptr)
    return false;
  if (user->pw_gid != group) return false;
  const std::string ownerName = user->pw_name;
  std::vector<char> groupBuffer(65536);
  struct group gr {};
  struct group* found = nullptr;
  if (getgrgid_r(group, &gr, groupBuffer.data(), groupBuffer.size(), &found) != 0 ||
      found == nullptr)
    return false;
  if (ownerName != found->gr_name) return false;
  for (char** member = found->gr_mem; member != nullptr && *member != nullptr; ++member)
    if (ownerName != *member) return false;
  return true;
}

std::string ReadSystemFileBytes(const std::string& path) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer. A regular
  // file's reads are not affected by it.
  const Fd file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) Refuse(path, ReasonText(errno));
  struct stat st {};
  if (fstat(file.fd, &st) != 0) Refuse(path, ReasonText(errno));
  // Opening a folder read-only succeeds, so open gives no EISDIR and the code is passed by hand.
  if (S_ISDIR(st.st_mode)) Refuse(path, ReasonText(EISDIR));
  if (!S_ISREG(st.st_mode)) Refuse(path, Message(Msg::kSysNotRegularFile));
  // The user and group databases are asked only when the group may write: mode 0644 needs no
  // lookup.
  const bool privateGroup =
      (st.st_mode & S_IWGRP) != 0 && GroupIsOwnersAlone(st.st_uid, st.st_gid);
  if (const std::string why =
          UntrustedSystemFileReason(st.st_uid, st.st_mode, geteuid(), privateGroup);
      !why.empty())
    Refuse(path, why);
  // The shift turns bytes into whole mebibytes: 4194304 >> 20 gives "4".
  const std::string tooLarge =
      MessageWith(Msg::kSysTooLarge, {std::to_string(kSystemFileMaxBytes >> 20)});
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > kSystemFileMaxBytes)
    Refuse(path, tooLarge);

  // The size is checked again while reading: the file may grow meanwhile.
  std::string bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  char chunk[65536];
  // A file of exactly the limit goes round once more to meet its end. The text passes the limit by
  // at most one chunk before the loop stops.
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
