// LoadDocument: the document's bytes in code page 932, read once.
//
// A CP932 document is returned as read. A UTF-8 one is converted in place,
// a slice at a time: CP932 never needs more bytes than the UTF-8 it comes
// from (a character of two UTF-8 bytes takes at most two, of three or four at
// most two), so the text converted so far never overtakes the text still to
// read, and a large document costs no second copy. Only stray bytes after a
// byte-order mark can grow (one byte becomes a two-byte mark); then the rest
// is converted into a new string.
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/kivra_error.h"
#include "jString/codec.h"
#include "outline/extraction.h"
#include "outline/outline_messages.h"

namespace kivra {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kSliceBytes = size_t{1} << 20;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// A document of a hundred megabytes is 25,000 small pages, each faulted in
// on first touch; large pages cut that to a few dozen. Only a hint.
void AskForLargePages(char* data, size_t size) {
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kLargePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

std::string ReadWholeFile(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    const char* what = errno == ENOENT ? kMsgNoSuchFile : kMsgCannotOpenFile;
    throw FileError(what + Utf8ToCp932(path));
  }
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode))
    throw FileError(kMsgCannotReadFile + Utf8ToCp932(path));
  // A regular file is read straight into a buffer of its size; what follows
  // (a file that grew meanwhile, or one of no known size) is appended.
  std::string bytes;
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.reserve(static_cast<size_t>(info.st_size));
    AskForLargePages(bytes.data(), bytes.capacity());
    bytes.resize(static_cast<size_t>(info.st_size));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  }
  char more[1 << 16];
  for (size_t got; (got = std::fread(more, 1, sizeof more, file.get())) > 0;) bytes.append(more, got);
  if (std::ferror(file.get())) throw FileError(kMsgCannotReadFile + Utf8ToCp932(path));
  return bytes;
}

// The end of a slice that begins at `from`, moved back so that it does not
// cut a UTF-8 sequence.
size_t SliceEnd(const std::string& s, size_t from) {
  size_t end = std::min(s.size(), from + kSliceBytes);
  if (end == s.size()) return end;
  for (int back = 0; back < 3 && end > from + 1; ++back) {
    if ((static_cast<unsigned char>(s[end]) & 0xC0) != 0x80) break;
    --end;
  }
  return end;
}

void ConvertUtf8InPlace(std::string& s) {
  size_t read = s.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
  size_t write = 0;
  while (read < s.size()) {
    const size_t end = SliceEnd(s, read);
    const std::string out = Utf8ToCp932(std::string_view(s).substr(read, end - read));
    if (write + out.size() > end) {
      std::string grown = s.substr(0, write) + out;
      grown += Utf8ToCp932(std::string_view(s).substr(end));
      s = std::move(grown);
      return;
    }
    std::memcpy(s.data() + write, out.data(), out.size());
    write += out.size();
    read = end;
  }
  s.resize(write);
}

}  // namespace

std::string LoadDocument(const std::string& path) {
  std::string bytes = ReadWholeFile(path);
  if (LooksLikeUtf8Document(bytes)) ConvertUtf8InPlace(bytes);
  return bytes;
}

}  // namespace kivra
