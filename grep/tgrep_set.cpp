// TGrepSet: every pattern parsed, one program for all of them, one pass over
// the document's lines.
//
// The pass is bound by memory bandwidth, not by the automaton: most heading
// patterns begin with "^" and a character, so the DFA settles nearly every
// line in one or two bytes, and what is left is finding the line ends. Hence
// a bitmap of the line ends made by vector compares, and, for a large
// document, pieces that the cores share. A worker's matches wait until the
// pieces before them are reported, so line numbers and order are those of a
// single walk.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "grep/grep_messages.h"
#include "grep/line_blocks.h"
#include "grep/line_end_finder.h"
#include "grep/line_automaton.h"
#include "grep/line_ends.h"
#include "grep/line_splitter.h"
#include "grep/regex_compile.h"
#include "grep/regex_parse.h"
#include "grep/required_bytes.h"
#include "grep/tgrep.h"

namespace kivra {
namespace {

// How much of the document is read between two calls of the pump.
constexpr size_t kPumpEveryBytes = 64 * 1024;
// Pieces a large document is cut into, per thread.
constexpr size_t kPiecesPerThread = 4;
// A converted line longer than this is matched a piece at a time.
constexpr size_t kConvertWholeBytes = size_t{1} << 20;
constexpr size_t kConvertPieceBytes = size_t{256} << 10;

struct Compiled {
  Prog prog;
  RequiredBytes required;
};

Compiled CompileAll(const std::vector<std::string>& patterns) {
  if (patterns.size() > 32) throw std::invalid_argument("TGrepSet: at most 32 patterns");
  std::vector<Syntax> syntaxes;
  syntaxes.reserve(patterns.size());
  for (size_t i = 0; i < patterns.size(); ++i)
    syntaxes.push_back(ParsePatternOrThrow(patterns[i], static_cast<int>(i)));
  Prog prog = CompilePatterns(syntaxes);
  RequiredBytes required(syntaxes, prog);
  return {std::move(prog), required};
}

// One thread's walk over a run of whole lines, with its own automaton (the
// lazy DFA's cache is not shared between threads).
class ChunkScanner {
 public:
  ChunkScanner(LineAutomaton& automaton, const RequiredBytes& required,
               const GrepScanOptions& options)
      : automaton_(automaton), options_(options) {
    if (options.requiredBytesFilter && !required.Empty() &&
        (!options.toCp932 || required.AllBelowTrailBytes()))
      required_ = &required;
    if (options.firstByteFilter) {
      firstBytes_ = automaton.FirstBytes();
      // A converted line begins with the same byte only where that byte is
      // ASCII, which UTF-8 and CP932 write alike; other first characters
      // are learned one by one.
      if (options.toCp932)
        for (int b = 0x80; b < 0x100; ++b) firstBytes_.settled[b] = false;
      firstChars_.assign(0x10000, kFirstCharsUnknown);
    }
  }

  // Walks the lines from p (a line start) up to end (a line start or the
  // document's end) or the first 0x1A, counting them in *lineNo;
  // onHit(lineNo, line, mask) for each match. stop(position) is asked now and
  // then and ends the walk at that line start when it says so. Returns where
  // the walk ended, and sets *documentEnded when a 0x1A ended it.
  template <class OnHit, class Stop>
  const char* Run(const char* p, const char* end, int32_t* lineNo, bool* documentEnded,
                  OnHit&& onHit, Stop&& stop) {
    const char* nextCheck = p + kPumpEveryBytes;
    if (!options_.vectorLineEnds) {
      const void* eof = p == end ? nullptr : std::memchr(p, kDocumentEnd, static_cast<size_t>(end - p));
      const char* walkEnd = eof != nullptr ? static_cast<const char*>(eof) : end;
      LineSplitter lines(std::string_view(p, static_cast<size_t>(walkEnd - p)));
      std::string_view line;
      while (lines.Next(line)) {
        ++*lineNo;
        if (const uint32_t mask = MatchLine(line)) onHit(*lineNo, line, mask);
        if (lines.Position() >= nextCheck) {
          nextCheck = lines.Position() + kPumpEveryBytes;
          if (stop(lines.Position())) return lines.Position();
        }
      }
      *documentEnded = eof != nullptr;
      return walkEnd;
    }
    LineEndFinder ends(p, end);
    while (p < end) {
      const char* eol = ends.Next(p);
      if (eol < end && *eol == kDocumentEnd) {
        *documentEnded = true;
        if (eol == p) return eol;  // nothing before it on its line: no line
      }
      ++*lineNo;
      const std::string_view line(p, static_cast<size_t>(eol - p));
      if (const uint32_t mask = MatchLine(line)) onHit(*lineNo, line, mask);
      if (*documentEnded) return eol;
      p = AfterLineEnd(eol, end);
      if (p >= nextCheck) {
        nextCheck = p + kPumpEveryBytes;
        if (stop(p)) return p;
      }
    }
    return end;
  }

 private:
  static bool IsUtf8Continuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

  // Whether no pattern can match a line that begins as this one does,
  // whatever follows: its first two bytes, or for a converted line its first
  // UTF-8 character (of two or three bytes). The answer for each beginning
  // is worked out the first time a line begins so. A heading's first
  // character usually shares its first byte (a CP932 lead byte) with
  // hundreds of others, so one byte rarely settles a line of body text and
  // two nearly always do.
  bool FirstCharsRuleOut(std::string_view line) {
    uint32_t key = 0;
    size_t length = 0;
    const auto b0 = static_cast<uint8_t>(line[0]);
    if (!options_.toCp932) {
      if (line.size() < 2) return false;
      key = b0 << 8 | static_cast<uint8_t>(line[1]);
      length = 2;
    } else if (b0 >= 0xC2 && b0 <= 0xDF && line.size() >= 2 && IsUtf8Continuation(line[1])) {
      key = (b0 & 0x1Fu) << 6 | (static_cast<uint8_t>(line[1]) & 0x3Fu);
      length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF && line.size() >= 3 && IsUtf8Continuation(line[1]) &&
               IsUtf8Continuation(line[2])) {
      key = (b0 & 0x0Fu) << 12 | (static_cast<uint8_t>(line[1]) & 0x3Fu) << 6 |
            (static_cast<uint8_t>(line[2]) & 0x3Fu);
      length = 3;
    } else {
      return false;
    }
    uint8_t& verdict = firstChars_[key];
    if (verdict == kFirstCharsUnknown) {
      std::string_view prefix = line.substr(0, length);
      if (options_.toCp932) {
        converted_.clear();
        options_.toCp932(prefix, converted_);
        prefix = converted_;
      }
      uint32_t mask = 0;
      verdict = automaton_.MatchPrefix(prefix, &mask) && mask == 0 ? kFirstCharsRuleOut
                                                                    : kFirstCharsNeedMore;
    }
    return verdict == kFirstCharsRuleOut;
  }

  uint32_t MatchLine(std::string_view line) {
    if (!line.empty()) {
      const auto first = static_cast<uint8_t>(line[0]);
      if (firstBytes_.settled[first]) return firstBytes_.mask[first];
    }
    if (!firstChars_.empty() && FirstCharsRuleOut(line)) return 0;
    if (required_ != nullptr && !required_->MayMatch(line)) return 0;
    if (!options_.toCp932) return automaton_.Match(line);
    if (options_.convertPrefixFirst) {
      // Two or three characters settle most lines; a longer prefix catches
      // marks of a few characters.
      for (const size_t want : {size_t{7}, size_t{48}}) {
        if (line.size() <= want) break;
        size_t cut = want;
        while (cut > 0 && IsUtf8Continuation(line[cut])) --cut;
        if (cut == 0) continue;
        converted_.clear();
        options_.toCp932(line.substr(0, cut), converted_);
        uint32_t mask = 0;
        if (automaton_.MatchPrefix(converted_, &mask)) return mask;
      }
    }
    if (line.size() > kConvertWholeBytes) return MatchInPieces(line);
    converted_.clear();
    options_.toCp932(line, converted_);
    return automaton_.Match(converted_);
  }

  // A long line converted a piece at a time, cut between characters: its
  // converted form never exists whole.
  uint32_t MatchInPieces(std::string_view line) {
    LineAutomaton::Pieces run;
    automaton_.BeginPieces(run);
    while (!line.empty() && !run.settled) {
      size_t cut = std::min(line.size(), kConvertPieceBytes);
      while (cut < line.size() && cut > 0 && IsUtf8Continuation(line[cut])) --cut;
      if (cut == 0) cut = std::min(line.size(), kConvertPieceBytes);  // stray bytes only
      converted_.clear();
      options_.toCp932(line.substr(0, cut), converted_);
      automaton_.FeedPiece(run, converted_);
      line.remove_prefix(cut);
    }
    return automaton_.EndPieces(run);
  }

  LineAutomaton& automaton_;
  const GrepScanOptions& options_;
  const RequiredBytes* required_ = nullptr;
  LineAutomaton::FirstByteVerdicts firstBytes_;  // all unsettled when off
  static constexpr uint8_t kFirstCharsUnknown = 0, kFirstCharsRuleOut = 1, kFirstCharsNeedMore = 2;
  std::vector<uint8_t> firstChars_;  // by first two bytes, or code point
  std::string converted_;
};

// Walks the lines of [from, to) of the source a block at a time, as
// ChunkScanner::Run walks one range in memory: onHit(lineNo, line, mask,
// offset of the line); stop(offset of a line start) now and then. Returns
// where the walk ended (`to` when it went through).
template <class OnHit, class Stop>
uint64_t WalkRange(ChunkScanner& scanner, const ByteSource& source, uint64_t from, uint64_t to,
                   size_t blockBytes, int32_t* lineNo, bool* documentEnded, OnHit&& onHit,
                   Stop&& stop) {
  LineBlocks blocks(source, from, to, blockBytes);
  std::string_view block;
  uint64_t offset = 0;
  uint64_t sinceCheck = 0;
  while (blocks.Next(block, offset)) {
    const char* begin = block.data();
    bool stopped = false;
    const char* at = scanner.Run(
        begin, begin + block.size(), lineNo, documentEnded,
        [&](int32_t n, std::string_view line, uint32_t mask) {
          onHit(n, line, mask, offset + static_cast<uint64_t>(line.data() - begin));
        },
        [&](const char* p) { return stopped = stop(offset + static_cast<uint64_t>(p - begin)); });
    const uint64_t ended = offset + static_cast<uint64_t>(at - begin);
    if (stopped || *documentEnded) return ended;
    // Small blocks are asked about as often as one large range would be.
    sinceCheck += block.size();
    if (sinceCheck >= kPumpEveryBytes) {
      sinceCheck = 0;
      if (ended < to && stop(ended)) return ended;
    }
  }
  return to;
}

struct Hit {
  int32_t lineNo;
  uint32_t mask;
  uint64_t offset;       // of the line in the source
  const char* inSource;  // the line in the source's memory, or nullptr when copied
  size_t copiedAt;       // else where its text begins in ChunkResult::copied
  size_t length;
};

// What a worker found in its piece.
struct ChunkResult {
  uint64_t begin = 0;
  uint64_t end = 0;
  uint64_t stoppedAt = 0;     // where the walk ended
  bool documentEnded = false;  // at a 0x1A
  int32_t lines = 0;           // lines walked, numbered from the piece's start
  std::vector<Hit> hits;
  // The matched lines of a source read through a buffer, which the next
  // block overwrites, one after the other (one block for all, rather than
  // one each from an allocator the threads share).
  std::string copied;
  std::string_view Line(const Hit& h) const {
    return h.inSource != nullptr ? std::string_view(h.inSource, h.length)
                                 : std::string_view(copied).substr(h.copiedAt, h.length);
  }
  std::exception_ptr error;  // the source could not be read
  // Whether the calling thread must walk on from stoppedAt.
  bool Unfinished() const { return !documentEnded && stoppedAt < end; }
};

}  // namespace

struct TGrepSet::Impl {
  explicit Impl(Compiled c) : prog(c.prog), required(c.required), automaton(std::move(c.prog)) {}
  Prog prog;  // for the workers' automata
  RequiredBytes required;
  LineAutomaton automaton;
  std::vector<std::unique_ptr<LineAutomaton>> workers;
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
  RunLines(cp932Document, GrepScanOptions{}, onLine, pump, cancel);
}

int32_t TGrepSet::RunLines(
    std::string_view document, const GrepScanOptions& options,
    const std::function<void(int32_t lineNo, std::string_view line, uint32_t mask)>& onLine,
    const std::function<void()>& pump, const bool* cancel) {
  return RunLines(MemorySource(document), options, onLine, pump, cancel);
}

int32_t TGrepSet::RunLines(
    const ByteSource& source, const GrepScanOptions& options,
    const std::function<void(int32_t lineNo, std::string_view line, uint32_t mask)>& onLine,
    const std::function<void()>& pump, const bool* cancel) {
  const uint64_t size = source.Size();
  const bool copyLines = source.Memory() == nullptr;
  const auto cancelled = [&] {
    if (pump) pump();
    return cancel != nullptr && *cancel;
  };

  // The document is cut at line starts into a few pieces per thread. The
  // calling thread takes pieces from the front and reports their matches at
  // once; the workers take them from the back and keep theirs, which follow
  // in piece order. The two ends meet wherever the threads' pace puts them:
  // a worker that starts late, or runs on a busier core, does less.
  size_t pieces = 1;
  if (options.threads > 1 && options.minChunkBytes > 0)
    pieces = std::clamp<size_t>(size / options.minChunkBytes, 1,
                                kPiecesPerThread * static_cast<size_t>(options.threads));
  std::vector<uint64_t> starts{0};
  for (size_t i = 1; i < pieces; ++i) {
    const uint64_t s = LineStartAfter(source, size * i / pieces);
    if (s > starts.back() && s < size) starts.push_back(s);
  }
  pieces = starts.size();
  starts.push_back(size);
  const size_t workerCount =
      pieces > 1 ? std::min(pieces - 1, static_cast<size_t>(options.threads) - 1) : 0;

  while (impl_->workers.size() < workerCount)
    impl_->workers.push_back(std::make_unique<LineAutomaton>(impl_->prog));
  std::vector<ChunkResult> results(pieces);
  std::mutex claims;
  size_t front = 0, back = pieces;  // pieces [front, back) are not taken yet
  const auto claimFront = [&]() -> std::optional<size_t> {
    const std::lock_guard<std::mutex> lock(claims);
    if (front == back) return std::nullopt;
    return front++;
  };
  const auto claimBack = [&]() -> std::optional<size_t> {
    const std::lock_guard<std::mutex> lock(claims);
    if (front == back) return std::nullopt;
    return --back;
  };
  std::atomic<bool> stopWorkers{false};
  // A worker that fails (no memory for its scanner, a source that cannot be
  // read) records why and stops; the run throws it once every thread is
  // joined. An exception must never leave a thread's function: that ends
  // the process.
  std::vector<std::exception_ptr> workerErrors(workerCount);
  const auto work = [&](size_t w) {
    try {
      ChunkScanner scanner(*impl_->workers[w], impl_->required, options);
      size_t waiting = 0;  // matches this worker keeps, over its pieces
      while (!stopWorkers.load(std::memory_order_relaxed)) {
        const std::optional<size_t> i = claimBack();
        if (!i) break;
        ChunkResult& r = results[*i];
        r.begin = r.stoppedAt = starts[*i];
        r.end = starts[*i + 1];
        try {
          r.stoppedAt = WalkRange(
              scanner, source, r.begin, r.end, options.blockBytes, &r.lines, &r.documentEnded,
              [&r, copyLines](int32_t lineNo, std::string_view line, uint32_t mask, uint64_t at) {
                r.hits.push_back({lineNo, mask, at, copyLines ? nullptr : line.data(),
                                  r.copied.size(), line.size()});
                if (copyLines) r.copied.append(line);
              },
              [&](uint64_t) {
                return stopWorkers.load(std::memory_order_relaxed) ||
                       waiting + r.hits.size() >= options.maxWaitingMatches;
              });
        } catch (...) {
          // Reported in piece order, after the matches before it.
          r.error = std::current_exception();
          break;
        }
        waiting += r.hits.size();
        // A piece the worker stopped in is walked on by the calling thread.
        if (r.Unfinished() || waiting >= options.maxWaitingMatches) break;
      }
    } catch (...) {
      workerErrors[w] = std::current_exception();
    }
  };
  // Every way out of the run, an exception included, stops and joins the
  // workers first (a joinable thread's destruction ends the process).
  struct Workers {
    std::atomic<bool>& stop;
    std::vector<std::thread> threads;
    void JoinAll() {
      stop = true;
      for (std::thread& t : threads)
        if (t.joinable()) t.join();
    }
    ~Workers() { JoinAll(); }
  } workers{stopWorkers, {}};
  std::vector<std::thread>& threads = workers.threads;
  threads.reserve(workerCount);
  for (size_t w = 0; w < workerCount; ++w) {
    // A thread the system cannot give (no memory for its stack, a process
    // limit) is no error: the pieces it would have taken stay for the
    // calling thread, and the result is the same.
    try {
      threads.emplace_back(work, w);
    } catch (const std::exception&) {
      break;
    }
  }
  ChunkScanner scanner(impl_->automaton, impl_->required, options);
  int32_t lineNo = 0;
  bool wasCancelled = false;
  const auto stopOnCancel = [&](uint64_t) { return wasCancelled = cancelled(); };
  const auto report = [&](int32_t n, std::string_view line, uint32_t mask, uint64_t) {
    onLine(n, line, mask);
  };
  {
    bool ended = false;  // a 0x1A ended the document
    size_t next = 0;     // the first piece not yet reported
    while (!wasCancelled && !ended) {
      const std::optional<size_t> i = claimFront();
      if (!i) break;
      WalkRange(scanner, source, starts[*i], starts[*i + 1], options.blockBytes, &lineNo, &ended,
                report, stopOnCancel);
      next = *i + 1;
    }
    if (!wasCancelled && !ended) {
      // Every piece is taken; the workers' matches follow in piece order.
      for (std::thread& t : threads) t.join();
    }
    for (size_t i = next; i < pieces && !wasCancelled && !ended; ++i) {
      ChunkResult& r = results[i];
      if (r.error) std::rethrow_exception(r.error);
      const int32_t before = lineNo;
      uint64_t nextPump = starts[i] + kPumpEveryBytes;
      for (const Hit& h : r.hits) {
        onLine(before + h.lineNo, r.Line(h), h.mask);
        if (h.offset >= nextPump) {
          nextPump = h.offset + kPumpEveryBytes;
          if ((wasCancelled = cancelled())) break;
        }
      }
      if (wasCancelled) break;
      lineNo = before + r.lines;
      ended = r.documentEnded;
      // Every piece from here on was a worker's; one it stopped in is walked
      // on here.
      if (r.Unfinished())
        WalkRange(scanner, source, r.stoppedAt, r.end, options.blockBytes, &lineNo, &ended, report,
                  stopOnCancel);
      r.hits = {};
      r.copied = {};
    }
  }
  workers.JoinAll();
  if (wasCancelled) throw EGrepCancel(GrepCancelMessage());
  for (const std::exception_ptr& e : workerErrors)
    if (e) std::rethrow_exception(e);
  return lineNo;
}

}  // namespace kivra
