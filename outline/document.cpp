// Document: a file stays where it is and is read through a small buffer
// whenever it is walked. Deciding whether it is UTF-8 means validating all of
// it; a CP932 text fails within its first characters, a large UTF-8 one is
// validated in two halves at once.
#include "outline/document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>

#include "common/kivra_error.h"
#include "jString/codec.h"
#include "jString/jstring.h"
#include "config/messages.h"
#include "grep/line_blocks.h"
#include "outline/utf8_check.h"

namespace kivra {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// Below this a second thread costs more than it saves.
constexpr size_t kParallelCheckBytes = size_t{4} << 20;
// How much of a large file is checked before the rest is split.
constexpr uint64_t kFirstLookBytes = uint64_t{64} << 10;

[[noreturn]] void ThrowFileError(Msg what, const std::string& path) {
  throw FileError(Message(what) + Utf8ToCp932(path));
}

bool StartsWithByteOrderMark(const ByteSource& source) {
  char head[3] = {};
  return source.ReadAt(0, head, 3) == 3 && std::string_view(head, 3) == kUtf8ByteOrderMark;
}

// Hands [from, to) of a source to onPart(bytes) in parts cut before a
// byte that is no continuation byte, so that no valid UTF-8 sequence is
// split: bytes in memory at once, a file a buffer at a time. onPart returns
// false to stop.
template <class OnPart>
void WalkUtf8Parts(const ByteSource& source, uint64_t from, uint64_t to, OnPart&& onPart) {
  if (const std::string_view* memory = source.Memory()) {
    onPart(memory->substr(from, to - from));
    return;
  }
  // On the stack, and a small first part: a CP932 text fails within its
  // first characters, and a fresh heap block would cost more than reading
  // them.
  constexpr size_t kFirstPart = size_t{4} << 10;
  constexpr size_t kPart = size_t{64} << 10;
  std::array<char, kPart + 4> buffer;
  size_t carried = 0;
  for (uint64_t at = from; at < to || carried > 0;) {
    const size_t want = at == from ? kFirstPart : kPart;
    const size_t got = at < to ? source.ReadAt(at, buffer.data() + carried,
                                               static_cast<size_t>(std::min<uint64_t>(want, to - at)))
                               : 0;
    at = got == 0 ? to : at + got;
    const size_t filled = carried + got;
    size_t cut = filled;
    if (at < to) {
      // Up to three continuation bytes go on to the next part with their lead.
      while (cut > 0 && filled - cut < 3 && (static_cast<uint8_t>(buffer[cut - 1]) & 0xC0) == 0x80) --cut;
      if (cut > 0 && static_cast<uint8_t>(buffer[cut - 1]) >= 0xC0) --cut;
      if (cut == 0) cut = filled;  // no character boundary: it is invalid anyway
    }
    if (!onPart(std::string_view(buffer.data(), cut))) return;
    carried = filled - cut;
    std::memmove(buffer.data(), buffer.data() + cut, carried);
    if (got == 0) break;
  }
}

// Checks [from, to) of a source as the document rule does. The first invalid
// part ends the check, which for a CP932 text is within the first buffer.
Utf8Check CheckPart(const ByteSource& source, uint64_t from, uint64_t to) {
  Utf8Check all{true, false};
  WalkUtf8Parts(source, from, to, [&all](std::string_view part) {
    const Utf8Check c = CheckUtf8(part);
    all.nonAscii = all.nonAscii || c.nonAscii;
    all.valid = c.valid;
    return c.valid;
  });
  return all;
}

// How much of a source that is not valid UTF-8 reads as UTF-8; stops as
// soon as the answer is plain (within the first characters of a CP932 text).
Utf8Tally TallySource(const ByteSource& source) {
  Utf8Tally tally;
  constexpr uint64_t kStrayLimit = 256;
  WalkUtf8Parts(source, 0, source.Size(), [&tally](std::string_view part) {
    TallyUtf8(part, tally, kStrayLimit);
    return tally.stray < kStrayLimit || ClearlyUtf8(tally);
  });
  return tally;
}

// The first character boundary at or after `at`.
uint64_t CharacterStartFrom(const ByteSource& source, uint64_t at) {
  const uint64_t size = source.Size();
  for (char c = 0; at < size && source.ReadAt(at, &c, 1) == 1 && (static_cast<uint8_t>(c) & 0xC0) == 0x80;)
    ++at;
  return at;
}

// The UTF-8 half of the document rule (valid UTF-8 with a non-ASCII byte),
// with the work split in two where it pays. A CP932 text fails within its
// first characters, so a look at the start settles it without a second
// thread; the halves of the rest meet at a character boundary.
bool LooksLikeUtf8(const ByteSource& source) {
  const uint64_t size = source.Size();
  if (size < kParallelCheckBytes) {
    const Utf8Check c = CheckPart(source, 0, size);
    return c.valid && c.nonAscii;
  }
  const uint64_t startEnd = CharacterStartFrom(source, std::min<uint64_t>(size, kFirstLookBytes));
  const Utf8Check lead = CheckPart(source, 0, startEnd);
  if (!lead.valid) return false;
  const uint64_t cut = CharacterStartFrom(source, startEnd + (size - startEnd) / 2);
  Utf8Check second;
  std::exception_ptr error;
  std::thread other([&] {
    try {
      second = CheckPart(source, cut, size);
    } catch (...) {
      error = std::current_exception();
    }
  });
  Utf8Check first;
  try {
    first = CheckPart(source, startEnd, cut);
  } catch (...) {
    other.join();
    throw;
  }
  other.join();
  if (error) std::rethrow_exception(error);
  return first.valid && second.valid && (lead.nonAscii || first.nonAscii || second.nonAscii);
}

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool IsUtf8Document(std::string_view bytes) {
  const MemorySource source(bytes);
  return StartsWithByteOrderMark(source) || LooksLikeUtf8(source) || ClearlyUtf8(TallySource(source));
}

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

  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    Document d;
    d.fd_ = std::exchange(closer.fd, -1);
    d.fileSize_ = static_cast<uint64_t>(info.st_size);
    d.path_ = path;
    d.Classify();
    return d;
  }
  // Not a regular file (a pipe, a device): read it now, once.
  return ReadStream(fd, path);
}

Document Document::ReadStream(int fd, const std::string& name) {
  Document d;
  d.stream_ = StreamBytes::ReadAll(fd, name);
  d.bytes_ = d.stream_.View();
  d.Classify();
  return d;
}

void Document::Classify() {
  // A byte-order mark decides alone, and is no part of the text.
  const bool mark = StartsWithByteOrderMark(*this);
  if (!mark && !LooksLikeUtf8(*this)) {
    // Not valid UTF-8: still UTF-8 with a few stray bytes, where the rest
    // says so plainly; read as CP932 otherwise, and noted when much of it
    // was UTF-8.
    const Utf8Tally tally = TallySource(*this);
    if (!ClearlyUtf8(tally)) {
      readAsCp932Although_ = PartlyUtf8(tally);
      return;
    }
  }
  encoding_ = Encoding::kUtf8;
  if (!mark) return;
  if (fd_ >= 0)
    textStart_ = kUtf8ByteOrderMark.size();
  else
    bytes_.remove_prefix(kUtf8ByteOrderMark.size());
}

uint64_t Document::Size() const { return fd_ >= 0 ? fileSize_ - textStart_ : bytes_.size(); }

const std::string_view* Document::Memory() const { return fd_ >= 0 ? nullptr : &bytes_; }

size_t Document::ReadAt(uint64_t offset, char* out, size_t size) const {
  if (fd_ < 0) return MemorySource(bytes_).ReadAt(offset, out, size);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd_, out + done, size - done,
                                static_cast<off_t>(textStart_ + offset + done));
    if (got == 0) break;  // the file ended sooner (it shrank)
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(Msg::kCannotReadDocument, path_);
    }
    done += static_cast<size_t>(got);
  }
  return done;
}

std::string Document::ReadAll() const {
  if (fd_ < 0) return std::string(bytes_);
  std::string text(Size(), '\0');
  text.resize(ReadAt(0, text.data(), text.size()));
  return text;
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
  readAsCp932Although_ = other.readAsCp932Although_;
  stream_ = std::move(other.stream_);  // a mapping moves without its bytes: bytes_ stays valid
  fd_ = std::exchange(other.fd_, -1);
  fileSize_ = std::exchange(other.fileSize_, 0);
  textStart_ = std::exchange(other.textStart_, 0);
  path_ = std::move(other.path_);
  other.bytes_ = {};
  other.owned_.clear();
  return *this;
}

Document::~Document() { Release(); }

void Document::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  fileSize_ = textStart_ = 0;
  bytes_ = {};
}

std::string_view Document::HeadingPart(std::string_view line) const {
  if (line.size() <= kMaxHeadingChars) return line;  // no more characters than bytes
  const bool utf8 = encoding_ == Encoding::kUtf8;
  size_t at = 0;
  for (size_t chars = 0; chars < kMaxHeadingChars && at < line.size(); ++chars)
    at += utf8 ? std::max<size_t>(1, Utf8SequenceLength(line, at)) : Cp932CharWidth(line, at);
  return line.substr(0, at);
}

std::string Document::ToCp932(std::string_view part) const {
  return encoding_ == Encoding::kUtf8 ? Utf8ToCp932(part) : std::string(part);
}

std::string Document::WholeCp932() const {
  return encoding_ == Encoding::kUtf8 ? Utf8ToCp932(ReadAll()) : ReadAll();
}

}  // namespace kivra
