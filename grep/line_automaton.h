// Runs a compiled program over single lines; see line_automaton.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "grep/regex_prog.h"

namespace kivra {

class LineAutomaton {
 public:
  static constexpr size_t kDefaultCacheBytes = 8u << 20;

  explicit LineAutomaton(Prog prog, size_t cacheBytes = kDefaultCacheBytes);

  // The mask of the patterns that occur somewhere in the line (the line
  // without its line end).
  uint32_t Match(std::string_view line);

  // Runs over the first bytes of a line. True when they settle the line's
  // mask whatever follows (*mask is then that mask); false when the rest of
  // the line is needed, and Match must be asked with the whole line.
  bool MatchPrefix(std::string_view prefix, uint32_t* mask);

  // A line given in pieces, for one too long to convert whole: BeginPieces,
  // FeedPiece with each piece in order, then EndPieces gives the mask Match
  // gives the pieces joined. No other line may be run in between.
  struct Pieces;
  void BeginPieces(Pieces& run);
  void FeedPiece(Pieces& run, std::string_view piece);
  uint32_t EndPieces(Pieces& run);

  // What the first byte of a line settles, for a filter in front of Match:
  // when settled[b], every line that begins with byte b has mask[b],
  // whatever follows. Heading patterns begin with "^" and a character, so
  // nearly every line is settled by its first byte without a call.
  struct FirstByteVerdicts {
    bool settled[256] = {};
    uint32_t mask[256] = {};
  };
  FirstByteVerdicts FirstBytes();

  // How the cache fared, for tests and benchmarks.
  size_t CacheFlushes() const { return flushes_; }
  bool FellBackToNfa() const { return nfaMode_; }
  size_t StateCount() const { return states_.size(); }

 private:
  // A set of threads at one position: what a DFA state stands for.
  struct Threads {
    std::vector<uint32_t> pcs;  // kByte and pending assertions, sorted
    uint32_t matched = 0;       // patterns already matched on this line
    bool atLineStart = false;
  };
  struct State {
    Threads threads;
    int64_t finalMask = -1;  // matched once the line ends; -1 not yet known
  };

 public:
  struct Pieces {
    bool settled = false;  // the mask is known whatever follows
    uint32_t mask = 0;
    bool nfa = false;      // simulating the NFA from `threads`
    int32_t row = 0;       // else the DFA state's table row
    Threads threads;
  };

 private:

  static constexpr int32_t kUnknown = -1;
  static int32_t DeadCode(int32_t index) { return -(index + 2); }

  void BuildByteClasses();
  void NextStamp();
  void Closure(uint32_t pc, bool atLineStart, int lookahead, uint32_t* matched,
               std::vector<uint32_t>* out);
  // The threads after reading `symbol` (a byte class, or lineEndSymbol_).
  void Step(const Threads& from, int symbol, Threads* to);
  uint32_t FinalMask(const Threads& t);

  int32_t Intern(Threads&& t);  // state index, or -1 when the cache is full
  void FlushCache();
  int32_t StartState();
  Threads StartThreads();
  int32_t Transition(int32_t row, int symbol, uint64_t position);
  uint32_t MatchNfa(Threads cur, const uint8_t* p, const uint8_t* end);

  Prog prog_;
  size_t cacheBytes_;
  uint8_t byteClass_[256];
  std::vector<int> classRep_;  // a byte of each class
  int lineEndSymbol_ = 0;
  int stride_ = 0;

  std::vector<State> states_;
  std::vector<int32_t> table_;  // states_.size() * stride_ transitions
  std::unordered_map<std::string, int32_t> index_;
  size_t usedBytes_ = 0;
  int32_t start_ = kUnknown;

  size_t flushes_ = 0;
  int badFlushes_ = 0;
  uint64_t bytesSeen_ = 0;       // bytes of lines before the current one
  uint64_t lastFlushAt_ = 0;
  bool nfaMode_ = false;
  Threads nfaHandoff_;           // where a line continues after the switch

  std::vector<uint32_t> stamp_;
  uint32_t stampNow_ = 0;
  std::vector<uint32_t> stack_;
  std::vector<uint32_t> scratch_;
};

}  // namespace kivra
