// Errors that abandon the operation under way and are shown to the user in
// an error box, the way the platform's own errors (file errors, integer
// conversion, a rejected pattern) are. The program catches them at the top of
// every event handler; nothing below shows them itself.
#pragma once

#include <stdexcept>
#include <string>

namespace kivra {

// what() and message() hold the text in code page 932, as every text inside
// the program does; the GUI converts it once, when it shows it.
class KivraError : public std::runtime_error {
 public:
  explicit KivraError(const std::string& cp932Message)
      : std::runtime_error(cp932Message) {}
  std::string message() const { return what(); }
};

// A file that cannot be opened or read.
class FileError : public KivraError {
 public:
  using KivraError::KivraError;
};

// Text that should be an integer and is not: "'%s' は整数ではありません".
class ConversionError : public KivraError {
 public:
  using KivraError::KivraError;
};

}  // namespace kivra
