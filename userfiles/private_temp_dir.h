// A directory only this process uses for its temporary documents (the text
// taken from the clipboard or an application). It lives in the user's
// runtime directory, mode 0700; its files are created 0600, exclusively and
// without following a link, so nobody else can read them or redirect them.
// Two running Kivras never share one, and it goes away with its holder.
#pragma once

#include <string>

#include "userfiles/user_environment.h"

namespace kivra {

class PrivateTempDir {
 public:
  // Removes what killed or crashed holders left in the runtime directory:
  // this user's private directories whose process no longer exists.
  explicit PrivateTempDir(UserEnvironment env);
  ~PrivateTempDir();  // removes the directory and everything in it
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;

  // The directory, created on first use: $XDG_RUNTIME_DIR/kivra-<pid> (or
  // kivra-<pid>-XXXXXX when that name is taken), else a mkdtemp directory
  // under $TMPDIR or /tmp. No trailing '/'. Throws FileError.
  const std::string& Path();

  // Writes bytes to a new file `name` in the directory and returns its path.
  // An existing file or link of that name is refused (FileError), never
  // followed or overwritten.
  std::string WriteNewFile(const std::string& name, const std::string& bytes);

  // Removes every file in the directory; the directory itself stays.
  void RemoveFiles();

 private:
  UserEnvironment env_;
  std::string path_;
};

}  // namespace kivra
