// A document as the extraction reads it, and whether it is code page 932 or
// UTF-8 (the document rule of LooksLikeUtf8Document). A file is read a block
// at a time through a small buffer each time it is walked, never held whole;
// bytes given in memory stay there. A UTF-8 document is searched as it is
// stored, converting only what the search and the heading texts need, so no
// converted copy of it exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "grep/byte_source.h"
#include "outline/stream_bytes.h"

namespace kivra {

// In characters, which a UTF-8 text and its CP932 form have alike (a stray
// byte is one character, as it is one 〓 in CP932), so that both give one
// heading: at most 1024 bytes of CP932.
inline constexpr size_t kMaxHeadingChars = 512;

// The document rule (LooksLikeUtf8Document), checked 16 bytes at a time and,
// for a large text, on two threads.
bool IsUtf8Document(std::string_view bytes);

class Document final : public ByteSource {
 public:
  enum class Encoding { kCp932, kUtf8 };

  Document() = default;
  // CP932 bytes the caller keeps alive (not copied).
  static Document ViewCp932(std::string_view cp932);
  // Bytes in either encoding, decided by the document rule; owned.
  static Document FromBytes(std::string bytes);
  // A file, kept open and read when walked (a regular file; anything else,
  // a pipe say, is read into memory now, as ReadStream does). Throws
  // FileError with the path for a missing, unopenable or unreadable file.
  static Document Open(const std::string& path);
  // A stream (standard input, a pipe, a device) read to its end now, up to
  // kMaxStreamDocumentBytes; FileError naming `name` beyond that.
  static Document ReadStream(int fd, const std::string& name);

  Document(Document&& other) noexcept;
  Document& operator=(Document&& other) noexcept;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document() override;

  Encoding encoding() const { return encoding_; }
  // Read as CP932 although much of it reads as UTF-8 (see PartlyUtf8): its
  // headings may come out garbled, which the user is told.
  bool ReadAsCp932Although() const { return readAsCp932Although_; }
  // The text (UTF-8 without its byte-order mark) as a source of bytes.
  uint64_t Size() const override;
  const std::string_view* Memory() const override;
  size_t ReadAt(uint64_t offset, char* out, size_t size) const override;
  // The whole text, read at once.
  std::string ReadAll() const;
  // What of a line serves as a heading's text: its first kMaxHeadingChars
  // characters. A heading is a line a reader scans and an
  // editor searches for; a line of megabytes would cost its size again in
  // every copy of it the outline keeps.
  std::string_view HeadingPart(std::string_view line) const;
  // The CP932 form of some of the text (a line, say).
  std::string ToCp932(std::string_view part) const;
  // The CP932 form of the whole text.
  std::string WholeCp932() const;

 private:
  void Release();
  void Classify();

  std::string_view bytes_;  // in memory
  std::string owned_;
  StreamBytes stream_;      // or read from a stream
  int fd_ = -1;             // else a file, from textStart_ to fileSize_
  uint64_t fileSize_ = 0;
  uint64_t textStart_ = 0;  // after a byte-order mark
  std::string path_;        // for the error of a failed read
  Encoding encoding_ = Encoding::kCp932;
  bool readAsCp932Although_ = false;
};

}  // namespace kivra
