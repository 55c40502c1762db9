// The grep component: a pattern of the style language run over the lines of
// a code page 932 document, reporting every line that contains a match once,
// in increasing line order, with its 1-based number.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/kivra_error.h"
#include "grep/byte_source.h"
#include "grep/grep_messages.h"
#include "grep/line_blocks.h"

namespace kivra {

// Where a pattern was rejected: which error, in which pattern of a set, and
// the byte offset at which the parser noticed it.
struct GrepErrorPlace {
  GrepErrorCode code;
  int patternIndex;     // 0-based, in the order the patterns were given
  std::string pattern;  // CP932
  size_t offset;        // at most pattern.size()
};

// A pattern the parser rejects; what() is one of the ten fixed messages
// (CP932). One the parser threw also says where; a message built on it
// later (with a line of its own added) carries only its text.
class EGrepError : public KivraError {
 public:
  using KivraError::KivraError;
  explicit EGrepError(GrepErrorPlace place)
      : KivraError(GrepErrorMessage(place.code)), place_(std::move(place)) {}
  const std::optional<GrepErrorPlace>& place() const { return place_; }

 private:
  std::optional<GrepErrorPlace> place_;
};

// Raised by a run when Cancel has been set.
class EGrepCancel : public KivraError {
 public:
  using KivraError::KivraError;
};

// What OnMatch receives: the matching line's text (without its line end) and
// its number, first line 1.
struct RE_LineInfo_t {
  std::string_view Line;
  int32_t LineNo;
};

class TGrep {
 public:
  TGrep();
  ~TGrep();
  TGrep(const TGrep&) = delete;
  TGrep& operator=(const TGrep&) = delete;

  // Parses and compiles; throws EGrepError with the component's message.
  void SetRegExp(const std::string& pattern);
  const std::string& RegExp() const;

  // Character equivalences are not implemented; the flags exist so callers
  // can state that they are off. Setting one to true is accepted and ignored.
  bool UseFuzzyCharDic = false;
  bool UseSynonymDic = false;
  // Set (from a pumped event) to stop a run; the run then throws EGrepCancel.
  // Every GrepText clears it when it starts.
  bool Cancel = false;

  std::function<void(TGrep& sender, const RE_LineInfo_t& info)> OnMatch;
  // Called now and then during a run so the caller can keep its events flowing.
  std::function<void()> OnPump;

  // Runs over a document already in CP932 (see DocumentToCp932).
  void GrepText(std::string_view cp932Document);

 private:
  struct Impl;
  Impl* impl_;
};

// How a TGrepSet run walks the document. Every choice gives the same lines
// and masks in the same order; the defaults are the fast ones, and the tests
// run the others against them.
struct GrepScanOptions {
  // Line ends are found in a bitmap that vector compares make
  // (line_end_finder.h); false walks the plain line splitter.
  bool vectorLineEnds = true;
  // A large document is searched on this many threads at most, which share
  // a few pieces of it per thread (cut at line boundaries); matches are
  // reported in line order, on the calling thread.
  int threads = 2;
  // A piece is never smaller than this; a smaller document takes one thread.
  size_t minChunkBytes = size_t{4} << 20;
  // A worker keeps at most this many matches waiting; when it has that many
  // it stops, and the calling thread goes on from there after reporting them.
  size_t maxWaitingMatches = size_t{1} << 16;
  // For a document searched in an encoding other than CP932: appends the
  // CP932 form of a line (or of its first characters) to `out`. The form of
  // a prefix that ends before a byte 0x80..0xBF is never asked for, so a
  // character is never cut. Characters must convert one by one (a text's
  // form is its characters' forms), so that what a line's first character
  // settles holds for every line that begins with it.
  std::function<void(std::string_view raw, std::string& out)> toCp932;
  // Lines without any of the bytes every match needs are not read by the
  // automaton, where that pays (see grep/required_bytes.h).
  bool requiredBytesFilter = true;
  // A line whose first byte settles it (see LineAutomaton::FirstBytes) is
  // not read by the automaton at all.
  bool firstByteFilter = true;
  // With toCp932: convert the first few characters first, and the whole line
  // only when they do not settle the match (they do for patterns that begin
  // with "^" and a character, on most lines).
  bool convertPrefixFirst = true;
  // A document read from a file (not in memory) goes through a buffer of
  // this many bytes, which grows only for a longer line.
  size_t blockBytes = kDefaultBlockBytes;
};

// Several patterns run in one pass over a document: for every line on which
// at least one pattern matches, onLine(lineNo, mask) with bit i set when
// patterns[i] matched. Patterns are compiled in order; the first rejected one
// throws EGrepError. At most 32 patterns.
class TGrepSet {
 public:
  explicit TGrepSet(const std::vector<std::string>& patterns);
  ~TGrepSet();
  TGrepSet(const TGrepSet&) = delete;
  TGrepSet& operator=(const TGrepSet&) = delete;

  void Run(std::string_view cp932Document,
           const std::function<void(int32_t lineNo, uint32_t mask)>& onLine,
           const std::function<void()>& pump = {}, const bool* cancel = nullptr);
  // The same, also handing over each reported line's text (without its line
  // end; it points into the document).
  void RunLines(
      std::string_view cp932Document,
      const std::function<void(int32_t lineNo, std::string_view line, uint32_t mask)>& onLine,
      const std::function<void()>& pump = {}, const bool* cancel = nullptr);
  // The same with chosen options. The lines handed over are the document's
  // own bytes (not converted when options.toCp932 is set). Returns the
  // number of lines in the document.
  int32_t RunLines(
      std::string_view document, const GrepScanOptions& options,
      const std::function<void(int32_t lineNo, std::string_view line, uint32_t mask)>& onLine,
      const std::function<void()>& pump = {}, const bool* cancel = nullptr);
  // The same over a source, which may be a file read a block at a time: the
  // line handed over is then valid only during the call. A source that
  // cannot be read throws its error (after every worker has stopped).
  int32_t RunLines(
      const ByteSource& source, const GrepScanOptions& options,
      const std::function<void(int32_t lineNo, std::string_view line, uint32_t mask)>& onLine,
      const std::function<void()>& pump = {}, const bool* cancel = nullptr);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace kivra
