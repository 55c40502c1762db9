// A document as the extraction reads it: its bytes, held once, and whether
// they are code page 932 or UTF-8 (the document rule of LooksLikeUtf8Document).
// A UTF-8 document is searched as it is stored, converting only what the
// search and the heading texts need, so no converted copy of it exists.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kivra {

// The document rule (LooksLikeUtf8Document), checked 16 bytes at a time and,
// for a large text, on two threads.
bool IsUtf8Document(std::string_view bytes);

class Document {
 public:
  enum class Encoding { kCp932, kUtf8 };

  Document() = default;
  // CP932 bytes the caller keeps alive (not copied).
  static Document ViewCp932(std::string_view cp932);
  // Bytes in either encoding, decided by the document rule; owned.
  static Document FromBytes(std::string bytes);
  // A file, mapped rather than copied when it is a regular file. Throws
  // FileError with the path for a missing, unopenable or unreadable file.
  static Document Open(const std::string& path);

  Document(Document&& other) noexcept;
  Document& operator=(Document&& other) noexcept;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document();

  Encoding encoding() const { return encoding_; }
  // The text: CP932, or UTF-8 without its byte-order mark.
  std::string_view Bytes() const { return bytes_; }
  // The CP932 form of some of the text (a line, say).
  std::string ToCp932(std::string_view part) const;
  // The CP932 form of the whole text.
  std::string WholeCp932() const;

 private:
  void Release();
  void Classify();

  std::string_view bytes_;
  Encoding encoding_ = Encoding::kCp932;
  std::string owned_;
  void* map_ = nullptr;
  size_t mapSize_ = 0;
};

}  // namespace kivra
