/*
 * Keeps a small text record of lent keycodes and lock taps in the runtime directory, so that a
 * later process can undo what a killed one left. Write replaces the whole record with the current
 * state, headed by the writer's pid; LeftByEndedProcess parses it and hands it over only once that
 * pid is gone. Both use the path built by the constructor and do nothing while it is empty.
 */
#include "platform/desktop/x11_keyboard_journal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kivra::x11 {
namespace {

// Bounds what a planted or damaged file can make us do.
constexpr size_t kMaxEntries = 64;

}  // namespace

KeyboardJournal::KeyboardJournal(const std::string& displayName) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return;
  std::string name = "kivra-keyboard-";
  // A slash would start a new path component; display ":0" gives "kivra-keyboard-_0".
  for (char c : displayName) name += (c == '/' || c == ':' ? '_' : c);
  path_ = std::string(runtime) + "/" + name;
}

LentKeys KeyboardJournal::LeftByEndedProcess() const {
  LentKeys left;
  if (path_.empty()) return left;
  const int fd = open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return left;
  struct stat st {};
  const bool ours = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                    st.st_size < 4096;
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while (ours && (n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  if (!ours) return left;

  std::istringstream lines(text);
  std::string word;
  long pid = 0;
  LentKeys read;
  while (lines >> word) {
    if (word == "pid") {
      lines >> pid;
    } else if (word == "keycode") {
      unsigned keycode = 0;
      unsigned long sym = 0;
      // X keycodes lie between 8 and 255, so other numbers are dropped. Text where a number
      // belongs fails the stream, which ends the loop with what was read so far.
      if (lines >> keycode >> sym && keycode >= 8 && keycode < 256 && read.keycodes.size() < kMaxEntries)
        read.keycodes[keycode] = sym;
    } else if (word == "caps") {
      read.capsTapped = true;
    } else if (word == "kana") {
      read.kanaTapped = true;
    }
  }
  if (pid <= 0 || pid == getpid()) return left;
  // Signal 0 delivers nothing and only tests for the process. ESRCH alone proves it gone; EPERM
  // would mean it lives under another user.
  if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return left;  // still running
  return read;
}

void KeyboardJournal::Write(const LentKeys& lent) const {
  if (path_.empty()) return;
  if (lent.Empty()) {
    unlink(path_.c_str());
    return;
  }
  std::ostringstream text;
  text << "pid " << getpid() << "\n";
  for (const auto& [keycode, sym] : lent.keycodes) text << "keycode " << keycode << " " << sym << "\n";
  if (lent.capsTapped) text << "caps\n";
  if (lent.kanaTapped) text << "kana\n";
  // Written beside and renamed over: a kill in the middle leaves the old
  // journal or the new one, never half of one.
  const std::string temp = path_ + "." + std::to_string(getpid());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string bytes = text.str();
  // A short write counts as a failure: the temporary file is removed and the previous journal
  // stays.
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  if (!written || rename(temp.c_str(), path_.c_str()) != 0) unlink(temp.c_str());
}

}  // namespace kivra::x11
