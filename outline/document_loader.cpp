// LoadDocument: the document's bytes in code page 932, read once. A CP932
// document is returned as read, a UTF-8 one converted in its own buffer.
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "common/kivra_error.h"
#include "jString/codec.h"
#include "outline/document.h"
#include "outline/extraction.h"
#include "config/messages.h"
#include "outline/utf8_in_place.h"

namespace kivra {
namespace {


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
    const Msg what = errno == ENOENT ? Msg::kNoSuchDocument : Msg::kCannotOpenDocument;
    throw FileError(Message(what) + Utf8ToCp932(path));
  }
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode))
    throw FileError(Message(Msg::kCannotReadDocument) + Utf8ToCp932(path));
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
  if (std::ferror(file.get()))
    throw FileError(Message(Msg::kCannotReadDocument) + Utf8ToCp932(path));
  return bytes;
}

}  // namespace

std::string LoadDocument(const std::string& path) {
  std::string bytes = ReadWholeFile(path);
  if (IsUtf8Document(bytes)) ConvertUtf8InPlace(bytes);
  return bytes;
}

}  // namespace kivra
