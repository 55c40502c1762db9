// The grep component: a pattern of the style language run over the lines of
// a code page 932 document, reporting every line that contains a match once,
// in increasing line order, with its 1-based number.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/kivra_error.h"

namespace kivra {

// A pattern the parser rejects; what() is one of the ten fixed messages (CP932).
class EGrepError : public KivraError {
 public:
  using KivraError::KivraError;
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

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace kivra
