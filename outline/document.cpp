// Document: a file is mapped, not read into a buffer: the page cache already
// holds it, and a copy of a hundred megabytes costs as much as the search.
// Deciding whether it is UTF-8 means validating all of it, so a large one is
// validated in two halves at once.
#include "outline/document.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>

#include "common/kivra_error.h"
#include "jString/codec.h"
#include "config/messages.h"
#include "outline/utf8_check.h"

namespace kivra {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// Below this a second thread costs more than it saves.
constexpr size_t kParallelCheckBytes = size_t{4} << 20;

// The document rule, with the work split in two where it pays. A cut before
// a byte that is no continuation byte splits no valid sequence, and an
// invalid one stays invalid in one half or the other.
bool LooksLikeUtf8(std::string_view s) {
  if (s.starts_with(kUtf8ByteOrderMark)) return true;
  if (s.size() < kParallelCheckBytes) {
    const Utf8Check c = CheckUtf8(s);
    return c.valid && c.nonAscii;
  }
  size_t cut = s.size() / 2;
  while (cut < s.size() && (static_cast<uint8_t>(s[cut]) & 0xC0) == 0x80) ++cut;
  Utf8Check second;
  std::thread other([&] { second = CheckUtf8(s.substr(cut)); });
  const Utf8Check first = CheckUtf8(s.substr(0, cut));
  other.join();
  return first.valid && second.valid && (first.nonAscii || second.nonAscii);
}

}  // namespace

bool IsUtf8Document(std::string_view bytes) { return LooksLikeUtf8(bytes); }

namespace {

[[noreturn]] void ThrowFileError(Msg what, const std::string& path) {
  throw FileError(Message(what) + Utf8ToCp932(path));
}

struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

}  // namespace

Document Document::ViewCp932(std::string_view cp932) {
  Document d;
  d.bytes_ = cp932;
  return d;
}

Document Document::FromBytes(std::string bytes) {
  Document d;
  d.owned_ = std::move(bytes);
  d.bytes_ = d.owned_;
  d.Classify();
  return d;
}

Document Document::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowFileError(errno == ENOENT ? Msg::kNoSuchDocument : Msg::kCannotOpenDocument, path);
  FdCloser closer{fd};
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) ThrowFileError(Msg::kCannotReadDocument, path);

  Document d;
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<size_t>(info.st_size);
    // Populated at once: one walk over the page tables instead of a fault
    // per few pages during the search.
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (map != MAP_FAILED) {
      d.map_ = map;
      d.mapSize_ = size;
      d.bytes_ = std::string_view(static_cast<const char*>(map), size);
      d.Classify();
      return d;
    }
  }
  // Not mappable (a pipe, a file of no known size): read it.
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(Msg::kCannotReadDocument, path);
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
  return FromBytes(std::move(bytes));
}

void Document::Classify() {
  if (!LooksLikeUtf8(bytes_)) return;
  encoding_ = Encoding::kUtf8;
  if (bytes_.starts_with(kUtf8ByteOrderMark)) bytes_.remove_prefix(kUtf8ByteOrderMark.size());
}

Document::Document(Document&& other) noexcept { *this = std::move(other); }

Document& Document::operator=(Document&& other) noexcept {
  if (this == &other) return *this;
  Release();
  const bool ownsBytes = other.bytes_.data() >= other.owned_.data() &&
                         other.bytes_.data() <= other.owned_.data() + other.owned_.size() &&
                         !other.owned_.empty();
  const size_t offset = ownsBytes ? static_cast<size_t>(other.bytes_.data() - other.owned_.data()) : 0;
  owned_ = std::move(other.owned_);
  bytes_ = ownsBytes ? std::string_view(owned_).substr(offset, other.bytes_.size()) : other.bytes_;
  encoding_ = other.encoding_;
  map_ = std::exchange(other.map_, nullptr);
  mapSize_ = std::exchange(other.mapSize_, 0);
  other.bytes_ = {};
  other.owned_.clear();
  return *this;
}

Document::~Document() { Release(); }

void Document::Release() {
  if (map_ != nullptr) munmap(map_, mapSize_);
  map_ = nullptr;
  mapSize_ = 0;
  bytes_ = {};
}

std::string Document::ToCp932(std::string_view part) const {
  return encoding_ == Encoding::kUtf8 ? Utf8ToCp932(part) : std::string(part);
}

std::string Document::WholeCp932() const { return ToCp932(bytes_); }

}  // namespace kivra
