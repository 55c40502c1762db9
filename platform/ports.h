// Small interfaces for what the program gets from the desktop besides
// windows and keys: the clipboard and waiting. One real implementation on Qt
// (platform/qt), fakes in the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivra {

// One format of the clipboard's content: its mime type and its bytes.
struct ClipboardFormat {
  std::string mime;
  std::string bytes;
  bool operator==(const ClipboardFormat&) const = default;
};

// Clipboard text is handled as UTF-8, exactly as the desktop gave it; the
// caller converts to code page 932 only where the text becomes a document or
// a heading.
class IClipboard {
 public:
  virtual ~IClipboard() = default;
  virtual bool HasText() = 0;
  virtual std::string TextUtf8() = 0;
  virtual void SetTextUtf8(const std::string& utf8) = 0;
  virtual void Clear() = 0;

  // Every format the clipboard's owner offers now, and the bytes of one.
  virtual std::vector<std::string> Formats() = 0;
  virtual std::string FormatBytes(const std::string& mime) = 0;
  // Puts exactly these formats on the clipboard (none: empties it).
  virtual void SetFormats(const std::vector<ClipboardFormat>& formats) = 0;
  // Who holds the clipboard at the moment of the call, as the display server
  // itself says (never learnt from change notices, which may still be on
  // their way): two equal stamps mean that nobody, this program included,
  // took or emptied the clipboard in between.
  virtual uint64_t OwnerStamp() = 0;
};

// Every wait keeps the program's own events flowing (except user input), so
// that a clipboard we own is served and the window repaints meanwhile.
class IWaiter {
 public:
  virtual ~IWaiter() = default;
  virtual void Wait(int ms) = 0;  // ms <= 0 only pumps once
  virtual void Pump() = 0;        // handles what is pending, then returns
  virtual int64_t NowMs() = 0;    // a monotonic clock
};

// Where another program's text caret is, as the session's accessibility bus
// tells: what a search in that program has done can then be seen rather
// than guessed.
struct CaretPlace {
  int offset = 0;  // characters from the start of the text
  int selectionStart = 0;
  int selectionEnd = 0;  // equal to the start when nothing is selected
  bool operator==(const CaretPlace&) const = default;
};

class ICaretReader {
 public:
  virtual ~ICaretReader() = default;
  // Follows the multi-line text that has the keyboard focus in process
  // `pid`; false when the bus or such a text cannot be found.
  virtual bool Follow(uint32_t pid) = 0;
  // The followed text's caret and selection now; none when they cannot be
  // read (the program went away, or nothing is followed).
  virtual std::optional<CaretPlace> Now() = 0;
};

}  // namespace kivra
