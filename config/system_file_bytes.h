// The system file's bytes, read only from a file that is safe to use. Its
// scripts are typed into the user's editors (a gVim block can run a shell
// command), so it is in effect a program: a file that another user may
// write is refused, as is anything that is not a plain file of modest size
// (a FIFO would hang the read, a device would never end).
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace kivra {

// Far above any hand-written file (the sample is a few KB), far below what
// would make the line scans slow.
inline constexpr size_t kSystemFileMaxBytes = size_t{4} << 20;

// Why a file with this owner and mode may not be used by the user `self`, or
// empty when it may: the owner must be self or root, others may not write
// it, and its group may write it only when that group is the owner's alone
// (`groupIsOwnersAlone`: a private user group, where a umask of 002 makes
// every new file group-writable). The text is CP932, for after the path.
std::string UntrustedSystemFileReason(uid_t owner, mode_t mode, uid_t self,
                                      bool groupIsOwnersAlone = false);

// Whether `group` is the private group of `owner`: the owner's primary group,
// named like the owner, with no other members listed.
bool GroupIsOwnersAlone(uid_t owner, gid_t group);

// Reads the file whole: opened without blocking, then refused unless it is a
// regular file (a link to one counts: the file checked is the one read), of
// at most kSystemFileMaxBytes, that UntrustedSystemFileReason accepts.
// Throws FileError: the path and the reason, in CP932.
std::string ReadSystemFileBytes(const std::string& path);

}  // namespace kivra
