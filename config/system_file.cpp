// The system file readers. Each one reads the file anew from the top, so an
// edit takes effect at the next use; the path-based readers wrap byte-based
// ones that the tests and the fuzz target call directly.
#include "config/system_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/kivra_error.h"
#include "config/sys_keys.h"
#include "jString/codec.h"

namespace kivra {

namespace {

constexpr size_t kKeyBytes = 5;
constexpr int32_t kDefaultWaitTime = 1000;

std::string ReasonText(int err) {
  switch (err) {
    case ENOENT: return Utf8ToCp932("ファイルがありません");
    case EACCES: return Utf8ToCp932("読み取りが許可されていません");
    case EISDIR: return Utf8ToCp932("フォルダです");
    default: return Utf8ToCp932("読み込めません");
  }
}

[[noreturn]] void ThrowFileError(const std::string& path, int err) {
  // Paths are the desktop's UTF-8; messages are CP932.
  throw FileError(Utf8ToCp932(path) + " " + ReasonText(err));
}

// Value of a line from its sixth byte.
std::string ValueAfterKey(const std::string& line) {
  return line.size() > kKeyBytes ? line.substr(kKeyBytes) : std::string();
}

// Reads lines until one begins with key or the file ends; true when found.
bool SkipToLineBeginning(SysLineReader& reader, const std::string& key,
                         std::string& line) {
  while (!reader.Eof()) {
    line = reader.ReadLine();
    if (BeginsWith(line, key)) return true;
  }
  return false;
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

bool FindStyleTitle(SysLineReader& reader, int index, std::string& titleLine) {
  const std::string& title = syskeys::Get().title;
  titleLine.clear();
  int seen = -1;
  while (!reader.Eof()) {
    titleLine = reader.ReadLine();
    if (BeginsWith(titleLine, title) && ++seen == index) return true;
  }
  return false;
}

SystemFileLists ListSystemFile(const std::string& bytes) {
  const syskeys::Texts& k = syskeys::Get();
  SystemFileLists lists;

  SysLineReader reader(bytes);
  std::string line;
  SkipToLineBeginning(reader, k.targetSectionStart, line);
  while (!reader.Eof()) {
    line = reader.ReadLine();
    if (BeginsWith(line, k.target)) lists.targets.push_back(ValueAfterKey(line));
    if (BeginsWith(line, k.targetSectionEnd)) break;
  }
  lists.targets.push_back(k.clipboardTarget);

  // Every title line starts a style, also one inside a block whose end line
  // is missing: this keeps the list in step with the style-block lookup,
  // which counts title lines. A title on the very last line is not listed.
  SysLineReader styles(bytes);
  bool haveTitle = SkipToLineBeginning(styles, k.title, line);
  while (haveTitle && !styles.Eof()) {
    lists.styles.push_back(ValueAfterKey(line));
    haveTitle = false;
    while (!styles.Eof()) {
      line = styles.ReadLine();
      if (BeginsWith(line, k.title)) {
        haveTitle = true;
        break;
      }
      if (BeginsWith(line, k.end)) {
        haveTitle = SkipToLineBeginning(styles, k.title, line);
        break;
      }
    }
  }
  return lists;
}

LoadSystemFileResult LoadSystemFile(const std::string& programDir) {
  const syskeys::Texts& k = syskeys::Get();
  LoadSystemFileResult result;
  result.ProgramDir = programDir;
  result.SystemFilePath = programDir + "kivra.sys";

  struct stat st {};
  if (stat(result.SystemFilePath.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    result.fatalMessage = Utf8ToCp932(result.SystemFilePath) +
                          Utf8ToCp932(" Kivraシステムファイルがありません");
    return result;
  }
  std::string bytes;
  try {
    bytes = ReadFileBytes(result.SystemFilePath);
  } catch (const FileError& e) {
    // Present but unreadable: the program cannot run without it either.
    result.fatalMessage = e.message();
    return result;
  }
  result.lists = ListSystemFile(bytes);
  if (result.lists.styles.empty()) {
    result.fatalMessage = Utf8ToCp932("Kivraのデータがありません");
    return result;
  }
  result.lists.styles.push_back(k.readTextStyle);
  return result;
}

int32_t WaitTimeFromBytes(const std::string& bytes) {
  SysLineReader reader(bytes);
  std::string line;
  SkipToLineBeginning(reader, syskeys::Get().waitTimeSection, line);
  int32_t waitTime = kDefaultWaitTime;
  if (!reader.Eof()) {
    line = reader.ReadLine();
    if (!StrictInteger(line, waitTime)) {
      throw ConversionError("'" + line + Utf8ToCp932("' は整数ではありません"));
    }
  }
  return waitTime;
}

int32_t ReadWaitTime(const std::string& systemFilePath) {
  return WaitTimeFromBytes(ReadFileBytes(systemFilePath));
}

std::vector<std::string> TargetKeysFromBytes(
    const std::string& bytes, const std::string& targetName,
    const std::vector<std::string>& keys) {
  const syskeys::Texts& k = syskeys::Get();
  std::vector<std::string> values(keys.size());
  const std::string targetLine = k.target + targetName;

  SysLineReader reader(bytes);
  std::string line;
  SkipToLineBeginning(reader, k.targetSectionStart, line);
  while (!reader.Eof()) {
    line = reader.ReadLine();
    if (line == targetLine) {
      // The block runs to its end line; a later block of the same name is
      // read as well and wins key by key.
      while (!reader.Eof()) {
        line = reader.ReadLine();
        const std::string key = line.substr(0, kKeyBytes);
        for (size_t i = 0; i < keys.size(); ++i) {
          if (key == keys[i]) values[i] = ValueAfterKey(line);
        }
        if (key == k.end) break;
      }
    }
    if (BeginsWith(line, k.targetSectionEnd)) break;
  }
  return values;
}

std::vector<std::string> ReadTargetKeys(const std::string& systemFilePath,
                                        const std::string& targetName,
                                        const std::vector<std::string>& keys) {
  return TargetKeysFromBytes(ReadFileBytes(systemFilePath), targetName, keys);
}

}  // namespace kivra
