// Compiling: Syntax (postfix) -> Prog.
//
// Thompson's construction, done with a loop over the postfix nodes and a
// stack of fragments; a fragment's dangling exits are chained through the
// very fields that will later hold their targets (as in RE2's PatchList), so
// joining fragments costs O(1).
//
// Characters become byte paths. A set of character codes splits into three
// kinds of alternatives:
//   - single bytes that are not lead bytes: one kByte each run;
//   - lead bytes standing alone (a lead byte is a character of its own only
//     when NUL or the line end follows it): kByte, then a kLoneLeadFollows
//     assertion that looks at the next byte without consuming it;
//   - double-byte characters: kByte over the lead bytes, then kByte over the
//     trail bytes (1..255). Leads whose trail sets are equal share one trail
//     fragment, so "[^a]" stays a handful of instructions.
// As every path consumes whole characters, a thread started at the line start
// stays in step with the characters, and a trail byte that looks like ASCII
// (the 0x5C of "ソ") is never read as a character of its own.
//
// All patterns share one program. Each pattern ends in its own kMatch. A
// pattern that can match without first asserting the line start is
// "unanchored": a shared loop that consumes any one character re-enters it at
// every character boundary. Patterns that begin with "^" are entered only at
// the line start, so once their threads die the whole line can be skipped.
// The owner masks let a matcher drop threads of patterns that have already
// matched on the line. Tested through tests/grep/match_test.cpp and the
// exhaustive comparison in tests/grep/exhaustive_test.cpp.
#include "grep/regex_compile.h"

#include <array>
#include <map>
#include <stdexcept>

#include "jString/jstring.h"

namespace kivra {
namespace {

struct PatchList {
  uint32_t head = 0, tail = 0;  // entries are pc << 1 | (1 for out1)
};

struct Frag {
  uint32_t start = 0;
  PatchList holes;
};

class Compiler {
 public:
  explicit Compiler(Prog* prog) : prog_(prog) { prog_->insts.emplace_back(); }

  uint32_t Add(const Inst& inst) {
    prog_->insts.push_back(inst);
    return static_cast<uint32_t>(prog_->insts.size() - 1);
  }

  uint32_t& Field(uint32_t entry) {
    Inst& in = prog_->insts[entry >> 1];
    return (entry & 1) ? in.out1 : in.out;
  }

  PatchList Hole(uint32_t pc, bool second = false) {
    const uint32_t e = pc << 1 | (second ? 1 : 0);
    return {e, e};
  }

  PatchList Append(PatchList a, PatchList b) {
    if (a.head == 0) return b;
    if (b.head == 0) return a;
    Field(a.tail) = b.head;
    return {a.head, b.tail};
  }

  void Patch(PatchList l, uint32_t target) {
    for (uint32_t e = l.head; e != 0;) {
      uint32_t& f = Field(e);
      const uint32_t next = f;
      f = target;
      e = next;
    }
  }

  Frag ByteFrag(uint8_t lo, uint8_t hi) {
    Inst in;
    in.op = InstOp::kByte;
    in.lo = lo;
    in.hi = hi;
    const uint32_t pc = Add(in);
    return {pc, Hole(pc)};
  }

  Frag AssertFrag(AssertKind kind) {
    Inst in;
    in.op = InstOp::kAssert;
    in.assert = kind;
    const uint32_t pc = Add(in);
    return {pc, Hole(pc)};
  }

  Frag Seq(Frag a, Frag b) {
    Patch(a.holes, b.start);
    return {a.start, b.holes};
  }

  uint32_t Split(uint32_t a, uint32_t b) {
    Inst in;
    in.op = InstOp::kSplit;
    in.out = a;
    in.out1 = b;
    return Add(in);
  }

  // One fragment taking any of the alternatives.
  Frag AnyOf(const std::vector<Frag>& alts) {
    if (alts.empty()) return {0, {}};  // pc 0 fails
    Frag f = alts.back();
    for (size_t i = alts.size() - 1; i-- > 0;) {
      f.start = Split(alts[i].start, f.start);
      f.holes = Append(alts[i].holes, f.holes);
    }
    return f;
  }

  uint32_t SplitChain(const std::vector<uint32_t>& targets) {
    if (targets.empty()) return 0;
    uint32_t s = targets.back();
    for (size_t i = targets.size() - 1; i-- > 0;) s = Split(targets[i], s);
    return s;
  }

  // Runs of consecutive bytes b for which want(b) holds.
  template <typename Pred>
  static std::vector<std::pair<uint8_t, uint8_t>> Runs(Pred want) {
    std::vector<std::pair<uint8_t, uint8_t>> runs;
    for (int b = 0; b < 256; ++b) {
      if (!want(b)) continue;
      int e = b;
      while (e + 1 < 256 && want(e + 1)) ++e;
      runs.emplace_back(static_cast<uint8_t>(b), static_cast<uint8_t>(e));
      b = e;
    }
    return runs;
  }

  // A single character: the common case of a literal, without the tables.
  Frag OneChar(CharCode code) {
    if (code <= 0xFF) {
      const auto b = static_cast<uint8_t>(code);
      if (!IsLeadByte(b)) return ByteFrag(b, b);
      return Seq(ByteFrag(b, b), AssertFrag(AssertKind::kLoneLeadFollows));
    }
    const auto lead = static_cast<uint8_t>(code >> 8), trail = static_cast<uint8_t>(code & 0xFF);
    if (!IsLeadByte(lead) || trail == 0) return {0, {}};  // no such character
    return Seq(ByteFrag(lead, lead), ByteFrag(trail, trail));
  }

  Frag Chars(const CodeSet& set) {
    const auto& ranges = set.Ranges();
    if (ranges.size() == 1 && ranges[0].first == ranges[0].second) return OneChar(ranges[0].first);
    std::array<bool, 256> single{};
    for (const auto& r : ranges) {
      if (r.first > 0xFF) break;
      for (CharCode c = r.first; c <= r.second && c <= 0xFF; ++c) single[c] = true;
    }
    std::vector<Frag> alts;
    for (auto [lo, hi] : Runs([&](int b) { return single[b] && !IsLeadByte(b); }))
      alts.push_back(ByteFrag(lo, hi));
    for (auto [lo, hi] : Runs([&](int b) { return single[b] && IsLeadByte(b); }))
      alts.push_back(Seq(ByteFrag(lo, hi), AssertFrag(AssertKind::kLoneLeadFollows)));

    // Trail byte ranges per lead byte, grouped by equal trail sets.
    std::map<std::vector<std::pair<uint8_t, uint8_t>>, std::vector<uint8_t>> byTrails;
    std::vector<const std::vector<std::pair<uint8_t, uint8_t>>*> order;
    const CharCode top = ranges.empty() ? 0 : ranges.back().second;
    for (int lead = 0x81; lead <= 0xFC && lead * 256u < top; ++lead) {
      if (!IsLeadByte(lead)) continue;
      const CharCode lo = lead * 256u + 1, hi = lead * 256u + 255;
      std::vector<std::pair<uint8_t, uint8_t>> trails;
      for (const auto& r : ranges) {
        if (r.second < lo) continue;
        if (r.first > hi) break;
        trails.emplace_back(static_cast<uint8_t>(std::max(r.first, lo) & 0xFF),
                            static_cast<uint8_t>(std::min(r.second, hi) & 0xFF));
      }
      if (trails.empty()) continue;
      auto [it, inserted] = byTrails.try_emplace(std::move(trails));
      if (inserted) order.push_back(&it->first);
      it->second.push_back(static_cast<uint8_t>(lead));
    }
    for (const auto* trails : order) {
      std::vector<Frag> trailAlts;
      for (auto [lo, hi] : *trails) trailAlts.push_back(ByteFrag(lo, hi));
      const Frag tail = AnyOf(trailAlts);
      const auto& leads = byTrails[*trails];
      std::array<bool, 256> isLead{};
      for (uint8_t l : leads) isLead[l] = true;
      bool first = true;
      for (auto [lo, hi] : Runs([&](int b) { return isLead[b]; })) {
        Frag lead = ByteFrag(lo, hi);
        Patch(lead.holes, tail.start);
        // The shared tail's exits belong to the first lead run only.
        alts.push_back({lead.start, first ? tail.holes : PatchList{}});
        first = false;
      }
    }
    return AnyOf(alts);
  }

  Frag Compile(const Syntax& syntax) {
    std::vector<Frag> stack;
    auto pop = [&] {
      Frag f = stack.back();
      stack.pop_back();
      return f;
    };
    for (const SyntaxNode& n : syntax.postfix) {
      switch (n.op) {
        case SyntaxOp::kChars:
          stack.push_back(Chars(syntax.sets[n.arg]));
          break;
        case SyntaxOp::kEmpty: {
          Inst in;
          in.op = InstOp::kNop;
          const uint32_t pc = Add(in);
          stack.push_back({pc, Hole(pc)});
          break;
        }
        case SyntaxOp::kBol:
          stack.push_back(AssertFrag(AssertKind::kLineStart));
          break;
        case SyntaxOp::kEol:
          stack.push_back(AssertFrag(AssertKind::kLineEnd));
          break;
        case SyntaxOp::kConcat: {
          const Frag b = pop(), a = pop();
          stack.push_back(Seq(a, b));
          break;
        }
        case SyntaxOp::kAlt: {
          const Frag b = pop(), a = pop();
          stack.push_back({Split(a.start, b.start), Append(a.holes, b.holes)});
          break;
        }
        case SyntaxOp::kStar: {
          const Frag a = pop();
          const uint32_t s = Split(a.start, 0);
          Patch(a.holes, s);
          stack.push_back({s, Hole(s, true)});
          break;
        }
        case SyntaxOp::kPlus: {
          const Frag a = pop();
          const uint32_t s = Split(a.start, 0);
          Patch(a.holes, s);
          stack.push_back({a.start, Hole(s, true)});
          break;
        }
        case SyntaxOp::kQuest: {
          const Frag a = pop();
          const uint32_t s = Split(a.start, 0);
          stack.push_back({s, Append(a.holes, Hole(s, true))});
          break;
        }
      }
    }
    if (stack.size() != 1) throw std::logic_error("malformed syntax tree");
    return stack.back();
  }

  // Whether some path from pc reaches a byte or a match without passing a
  // line-start assertion.
  bool CanStartAfterLineStart(uint32_t entry) {
    std::vector<bool> seen(prog_->insts.size());
    std::vector<uint32_t> todo{entry};
    while (!todo.empty()) {
      const uint32_t pc = todo.back();
      todo.pop_back();
      if (seen[pc]) continue;
      seen[pc] = true;
      const Inst& in = prog_->insts[pc];
      switch (in.op) {
        case InstOp::kFail:
          break;
        case InstOp::kByte:
        case InstOp::kMatch:
          return true;
        case InstOp::kSplit:
          todo.push_back(in.out);
          todo.push_back(in.out1);
          break;
        case InstOp::kNop:
          todo.push_back(in.out);
          break;
        case InstOp::kAssert:
          if (in.assert != AssertKind::kLineStart) todo.push_back(in.out);
          break;
      }
    }
    return false;
  }

 private:
  Prog* prog_;
};

}  // namespace

Prog CompilePatterns(const std::vector<Syntax>& patterns) {
  if (patterns.size() > 32) throw std::invalid_argument("at most 32 patterns");
  Prog prog;
  Compiler c(&prog);
  std::vector<uint32_t> entries;
  std::vector<uint32_t> ownerOf;  // owner per pc, filled as pcs are added
  ownerOf.push_back(0);
  uint32_t unanchored = 0;
  for (uint32_t i = 0; i < patterns.size(); ++i) {
    const Frag body = c.Compile(patterns[i]);
    Inst match;
    match.op = InstOp::kMatch;
    match.arg = i;
    c.Patch(body.holes, c.Add(match));
    entries.push_back(body.start);
    ownerOf.resize(prog.insts.size(), 1u << i);
    if (c.CanStartAfterLineStart(body.start)) unanchored |= 1u << i;
  }
  prog.patternCount = static_cast<uint32_t>(patterns.size());
  prog.unanchored = unanchored;
  prog.allPatterns = patterns.empty() ? 0 : (patterns.size() == 32 ? ~0u : (1u << patterns.size()) - 1);

  std::vector<uint32_t> startTargets = entries;
  if (unanchored != 0) {
    CodeSet all;
    all.Add(0, kMaxCharCode);
    const Frag any = c.Chars(all);
    std::vector<uint32_t> reenter;
    for (uint32_t i = 0; i < entries.size(); ++i)
      if (unanchored & (1u << i)) reenter.push_back(entries[i]);
    reenter.push_back(any.start);
    c.Patch(any.holes, c.SplitChain(reenter));
    ownerOf.resize(prog.insts.size(), unanchored);
    startTargets.push_back(any.start);
  }
  prog.start = c.SplitChain(startTargets);
  ownerOf.resize(prog.insts.size(), prog.allPatterns);
  prog.owner = std::move(ownerOf);
  return prog;
}

}  // namespace kivra
