// TGrepSet: every pattern parsed, one program for all of them, one pass over
// the document's lines.
#include <memory>
#include <stdexcept>

#include "grep/grep_messages.h"
#include "grep/line_automaton.h"
#include "grep/line_splitter.h"
#include "grep/regex_compile.h"
#include "grep/regex_parse.h"
#include "grep/tgrep.h"

namespace kivra {
namespace {

// How much of the document is read between two calls of the pump.
constexpr size_t kPumpEveryBytes = 64 * 1024;

Prog CompileAll(const std::vector<std::string>& patterns) {
  if (patterns.size() > 32) throw std::invalid_argument("TGrepSet: at most 32 patterns");
  std::vector<Syntax> syntaxes;
  syntaxes.reserve(patterns.size());
  for (const std::string& p : patterns) syntaxes.push_back(ParsePatternOrThrow(p));
  return CompilePatterns(syntaxes);
}

}  // namespace

struct TGrepSet::Impl {
  explicit Impl(Prog prog) : automaton(std::move(prog)) {}
  LineAutomaton automaton;
};

TGrepSet::TGrepSet(const std::vector<std::string>& patterns)
    : impl_(new Impl(CompileAll(patterns))) {}

TGrepSet::~TGrepSet() { delete impl_; }

void TGrepSet::Run(std::string_view cp932Document,
                   const std::function<void(int32_t lineNo, uint32_t mask)>& onLine,
                   const std::function<void()>& pump, const bool* cancel) {
  RunLines(
      cp932Document, [&](int32_t lineNo, std::string_view, uint32_t mask) { onLine(lineNo, mask); },
      pump, cancel);
}

void TGrepSet::RunLines(
    std::string_view cp932Document,
    const std::function<void(int32_t lineNo, std::string_view line, uint32_t mask)>& onLine,
    const std::function<void()>& pump, const bool* cancel) {
  LineSplitter lines(cp932Document);
  const char* nextPump = cp932Document.data() + kPumpEveryBytes;
  std::string_view line;
  int32_t lineNo = 0;
  while (lines.Next(line)) {
    ++lineNo;
    if (const uint32_t mask = impl_->automaton.Match(line)) onLine(lineNo, line, mask);
    if (lines.Position() >= nextPump) {
      nextPump = lines.Position() + kPumpEveryBytes;
      if (pump) pump();
      if (cancel && *cancel) throw EGrepCancel(GrepCancelMessage());
    }
  }
}

}  // namespace kivra
