// Matching: a lazily built DFA over one line at a time, with a Thompson
// simulation as the fallback.
//
// A DFA state stands for a set of NFA threads at one position of the line:
// the kByte instructions waiting for the next byte, plus the assertions that
// need to see the next byte before they can be decided (line end, and the
// lone-lead test). Reading a symbol (a byte class, or the line end) first
// settles those pending assertions with that symbol as the lookahead, then
// lets every kByte thread that accepts the byte move on, following splits and
// decidable assertions (closure). A state also carries the mask of patterns
// already matched on the line; threads whose patterns have all matched are
// dropped, so a state with no threads is final ("dead") and the rest of the
// line need not be read. That is what makes "^"-anchored patterns cost only
// their first few bytes per line.
//
// States are made on demand and kept in a cache with a byte budget. When the
// budget is spent the cache is emptied and rebuilt as the text goes on; when
// that happens repeatedly with little progress between flushes, the DFA
// gives up for the rest of this automaton's life and the same step function
// runs directly on thread sets (a Thompson simulation, linear in the text
// times the program size). Either way each byte is stepped over once, so the
// time is linear in the line for every pattern: there is no backtracking.
//
// tests/grep/exhaustive_test.cpp compares this against a backtracker, with the
// cache at its normal size and at a size that forces the fallback.
#include "grep/line_automaton.h"

#include <algorithm>
#include <cstring>

namespace kivra {
namespace {

constexpr int kLineEnd = 256;  // lookahead value: no byte left
constexpr int kUnknownLookahead = -1;
constexpr int kMaxBadFlushes = 3;

}  // namespace

LineAutomaton::LineAutomaton(Prog prog, size_t cacheBytes)
    : prog_(std::move(prog)), cacheBytes_(cacheBytes) {
  stamp_.assign(prog_.insts.size(), 0);
  BuildByteClasses();
}

// Bytes that no instruction tells apart share a class; NUL always has its own
// because the lone-lead assertion looks for it.
void LineAutomaton::BuildByteClasses() {
  bool boundary[257] = {};
  boundary[0] = boundary[1] = true;
  for (const Inst& in : prog_.insts) {
    if (in.op != InstOp::kByte) continue;
    boundary[in.lo] = true;
    boundary[in.hi + 1] = true;
  }
  int cls = -1;
  for (int b = 0; b < 256; ++b) {
    if (boundary[b]) {
      ++cls;
      classRep_.push_back(b);
    }
    byteClass_[b] = static_cast<uint8_t>(cls);
  }
  lineEndSymbol_ = cls + 1;
  stride_ = cls + 2;
}

// Marks from earlier steps must never look current: on wrap-around all are
// cleared.
void LineAutomaton::NextStamp() {
  if (++stampNow_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    stampNow_ = 1;
  }
}

void LineAutomaton::Closure(uint32_t pc, bool atLineStart, int lookahead,
                            uint32_t* matched, std::vector<uint32_t>* out) {
  stack_.push_back(pc);
  while (!stack_.empty()) {
    pc = stack_.back();
    stack_.pop_back();
    if (stamp_[pc] == stampNow_) continue;
    stamp_[pc] = stampNow_;
    if ((prog_.owner[pc] & ~*matched) == 0) continue;  // its patterns are done
    const Inst& in = prog_.insts[pc];
    switch (in.op) {
      case InstOp::kFail:
        break;
      case InstOp::kByte:
        out->push_back(pc);
        break;
      case InstOp::kSplit:
        stack_.push_back(in.out1);
        stack_.push_back(in.out);
        break;
      case InstOp::kNop:
        stack_.push_back(in.out);
        break;
      case InstOp::kMatch:
        *matched |= 1u << in.arg;
        break;
      case InstOp::kAssert: {
        if (in.assert == AssertKind::kLineStart) {
          if (atLineStart) stack_.push_back(in.out);
          break;
        }
        if (lookahead == kUnknownLookahead) {
          out->push_back(pc);  // decided when the next symbol is read
          break;
        }
        const bool holds = in.assert == AssertKind::kLineEnd
                               ? lookahead == kLineEnd
                               : (lookahead == kLineEnd || lookahead == 0);
        if (holds) stack_.push_back(in.out);
        break;
      }
    }
  }
}

void LineAutomaton::Step(const Threads& from, int symbol, Threads* to) {
  const bool atEnd = symbol == lineEndSymbol_;
  const int lookahead = atEnd ? kLineEnd : classRep_[symbol];
  uint32_t matched = from.matched;

  // Settle the pending assertions at the current position.
  NextStamp();
  scratch_.clear();
  for (uint32_t pc : from.pcs) {
    stamp_[pc] = stampNow_;
    if (prog_.insts[pc].op == InstOp::kByte) scratch_.push_back(pc);
  }
  for (uint32_t pc : from.pcs) {
    const Inst& in = prog_.insts[pc];
    if (in.op != InstOp::kAssert) continue;
    const bool holds = in.assert == AssertKind::kLineEnd
                           ? lookahead == kLineEnd
                           : (lookahead == kLineEnd || lookahead == 0);
    if (holds) Closure(in.out, from.atLineStart, lookahead, &matched, &scratch_);
  }

  to->pcs.clear();
  to->atLineStart = false;
  if (!atEnd) {
    NextStamp();
    for (uint32_t pc : scratch_) {
      const Inst& in = prog_.insts[pc];
      if (in.lo <= lookahead && lookahead <= in.hi)
        Closure(in.out, false, kUnknownLookahead, &matched, &to->pcs);
    }
    // Matches found late in this step end threads that were added earlier.
    std::erase_if(to->pcs, [&](uint32_t pc) { return (prog_.owner[pc] & ~matched) == 0; });
    std::sort(to->pcs.begin(), to->pcs.end());
  }
  to->matched = matched;
}

uint32_t LineAutomaton::FinalMask(const Threads& t) {
  if (t.pcs.empty()) return t.matched;
  Threads end;
  Step(t, lineEndSymbol_, &end);
  return end.matched;
}

int32_t LineAutomaton::Intern(Threads&& t) {
  std::string key(sizeof(uint32_t) * (t.pcs.size() + 1) + 1, '\0');
  key[0] = t.atLineStart ? 1 : 0;
  std::memcpy(&key[1], &t.matched, sizeof(uint32_t));
  if (!t.pcs.empty())
    std::memcpy(&key[1 + sizeof(uint32_t)], t.pcs.data(), sizeof(uint32_t) * t.pcs.size());
  if (auto it = index_.find(key); it != index_.end()) return it->second;

  const size_t cost = key.size() * 2 + sizeof(State) + stride_ * sizeof(int32_t) + 64;
  if (usedBytes_ + cost > cacheBytes_ && !states_.empty()) return -1;
  usedBytes_ += cost;
  const auto index = static_cast<int32_t>(states_.size());
  states_.push_back(State{std::move(t), -1});
  table_.resize(table_.size() + stride_, kUnknown);
  index_.emplace(std::move(key), index);
  return index;
}

void LineAutomaton::FlushCache() {
  states_.clear();
  table_.clear();
  index_.clear();
  usedBytes_ = 0;
  start_ = kUnknown;
  ++flushes_;
}

LineAutomaton::Threads LineAutomaton::StartThreads() {
  Threads t;
  t.atLineStart = true;
  NextStamp();
  Closure(prog_.start, true, kUnknownLookahead, &t.matched, &t.pcs);
  std::erase_if(t.pcs, [&](uint32_t pc) { return (prog_.owner[pc] & ~t.matched) == 0; });
  std::sort(t.pcs.begin(), t.pcs.end());
  return t;
}

LineAutomaton::FirstByteVerdicts LineAutomaton::FirstBytes() {
  FirstByteVerdicts v;
  const Threads start = StartThreads();
  // Worked out from the threads themselves, not through the cache, so that
  // asking changes nothing about later runs.
  std::vector<int> classSettled(classRep_.size(), 0);
  std::vector<uint32_t> classMask(classRep_.size(), start.matched);
  for (size_t c = 0; c < classRep_.size(); ++c) {
    if (start.pcs.empty()) {
      classSettled[c] = 1;
      continue;
    }
    Threads next;
    Step(start, static_cast<int>(c), &next);
    classSettled[c] = next.pcs.empty();
    classMask[c] = next.matched;
  }
  for (int b = 0; b < 256; ++b) {
    v.settled[b] = classSettled[byteClass_[b]] != 0;
    v.mask[b] = classMask[byteClass_[b]];
  }
  return v;
}

int32_t LineAutomaton::StartState() {
  if (start_ != kUnknown) return start_;
  Threads t = StartThreads();
  start_ = Intern(Threads(t));
  if (start_ < 0) {  // the cache cannot hold even this one state
    FlushCache();
    start_ = Intern(std::move(t));
  }
  return start_;
}

// The state after the state whose table row starts at `row` reads the byte
// class `symbol`, encoded as in table_: the row of a live state, DeadCode for
// a state without threads, or -1 when the run must continue as a Thompson
// simulation from nfaHandoff_.
int32_t LineAutomaton::Transition(int32_t row, int symbol, uint64_t position) {
  Threads next;
  Step(states_[row / stride_].threads, symbol, &next);
  const bool dead = next.pcs.empty();
  int32_t to = Intern(Threads(next));
  if (to < 0) {
    const uint64_t progress = position - lastFlushAt_;
    if (progress < 10 * states_.size() && ++badFlushes_ >= kMaxBadFlushes) {
      nfaMode_ = true;
      FlushCache();
      nfaHandoff_ = std::move(next);
      return -1;
    }
    lastFlushAt_ = position;
    FlushCache();
    to = Intern(std::move(next));
    return dead ? DeadCode(to) : to * stride_;
  }
  const int32_t code = dead ? DeadCode(to) : to * stride_;
  table_[static_cast<size_t>(row) + symbol] = code;
  return code;
}

uint32_t LineAutomaton::MatchNfa(Threads cur, const uint8_t* p, const uint8_t* end) {
  Threads next;
  for (; p < end && !cur.pcs.empty(); ++p) {
    Step(cur, byteClass_[*p], &next);
    std::swap(cur, next);
  }
  return FinalMask(cur);
}

bool LineAutomaton::MatchPrefix(std::string_view prefix, uint32_t* mask) {
  if (nfaMode_) return false;
  const int32_t start = StartState();
  if (states_[start].threads.pcs.empty()) {
    *mask = states_[start].threads.matched;
    return true;
  }
  const auto* begin = reinterpret_cast<const uint8_t*>(prefix.data());
  const uint8_t* end = begin + prefix.size();
  int32_t s = start * stride_;
  for (const uint8_t* p = begin; p < end; ++p) {
    const int symbol = byteClass_[*p];
    int32_t t = table_[s + symbol];
    if (t < 0) {
      if (t == kUnknown) {
        t = Transition(s, symbol, bytesSeen_ + (p - begin));
        if (t == -1) return false;  // now simulating the NFA: Match starts over
      }
      if (t < -1) {
        *mask = states_[-(t + 2)].threads.matched;
        return true;
      }
    }
    s = t;
  }
  return false;
}

void LineAutomaton::BeginPieces(Pieces& run) {
  run = Pieces{};
  if (nfaMode_) {
    run.nfa = true;
    run.threads = StartThreads();
    run.settled = run.threads.pcs.empty();
    run.mask = run.threads.matched;
    return;
  }
  const int32_t start = StartState();
  run.row = start * stride_;
  run.settled = states_[start].threads.pcs.empty();
  run.mask = states_[start].threads.matched;
}

void LineAutomaton::FeedPiece(Pieces& run, std::string_view piece) {
  const auto* begin = reinterpret_cast<const uint8_t*>(piece.data());
  const uint8_t* end = begin + piece.size();
  const uint64_t pieceOffset = bytesSeen_;
  bytesSeen_ += piece.size();
  const uint8_t* p = begin;
  if (!run.nfa) {
    // The loop of Match; a state's row stays valid across pieces, as only
    // this run changes the cache meanwhile.
    for (; p < end && !run.settled; ++p) {
      const int symbol = byteClass_[*p];
      int32_t t = table_[static_cast<size_t>(run.row) + symbol];
      if (t == kUnknown) {
        t = Transition(run.row, symbol, pieceOffset + (p - begin));
        if (t == -1) {  // on as a Thompson simulation, after this byte
          run.nfa = true;
          run.threads = std::move(nfaHandoff_);
          ++p;
          break;
        }
      }
      if (t < -1) {
        run.settled = true;
        run.mask = states_[-(t + 2)].threads.matched;
      } else {
        run.row = t;
      }
    }
  }
  if (!run.nfa) return;
  Threads next;
  for (; p < end && !run.threads.pcs.empty(); ++p) {
    Step(run.threads, byteClass_[*p], &next);
    std::swap(run.threads, next);
  }
  if (run.threads.pcs.empty()) {
    run.settled = true;
    run.mask = run.threads.matched;
  }
}

uint32_t LineAutomaton::EndPieces(Pieces& run) {
  if (run.settled) return run.mask;
  if (run.nfa) return FinalMask(run.threads);
  State& st = states_[static_cast<size_t>(run.row / stride_)];
  if (st.finalMask < 0) st.finalMask = FinalMask(st.threads);
  return static_cast<uint32_t>(st.finalMask);
}

uint32_t LineAutomaton::Match(std::string_view line) {
  const auto* begin = reinterpret_cast<const uint8_t*>(line.data());
  const uint8_t* end = begin + line.size();
  const uint64_t lineOffset = bytesSeen_;
  bytesSeen_ += line.size();
  if (nfaMode_) {
    Threads start;
    start.atLineStart = true;
    NextStamp();
    Closure(prog_.start, true, kUnknownLookahead, &start.matched, &start.pcs);
    std::erase_if(start.pcs, [&](uint32_t pc) { return (prog_.owner[pc] & ~start.matched) == 0; });
    return MatchNfa(std::move(start), begin, end);
  }

  const int32_t start = StartState();
  if (states_[start].threads.pcs.empty()) return states_[start].threads.matched;
  // s is the start of the current state's table row, which spares the
  // multiplication in the loop.
  int32_t s = start * stride_;
  const int32_t* table = table_.data();
  for (const uint8_t* p = begin; p < end; ++p) {
    const int symbol = byteClass_[*p];
    int32_t t = table[s + symbol];
    if (t < 0) {
      if (t == kUnknown) {
        t = Transition(s, symbol, lineOffset + (p - begin));
        if (t == -1) return MatchNfa(std::move(nfaHandoff_), p + 1, end);
        table = table_.data();  // the table may have grown or been flushed
      }
      if (t < -1) return states_[-(t + 2)].threads.matched;
    }
    s = t;
  }
  State& st = states_[s / stride_];
  if (st.finalMask < 0) st.finalMask = FinalMask(st.threads);
  return static_cast<uint32_t>(st.finalMask);
}

}  // namespace kivra
