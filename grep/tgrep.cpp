// TGrep: the single-pattern runner, a TGrepSet of one that reports lines.
#include <memory>

#include "grep/tgrep.h"

namespace kivra {

struct TGrep::Impl {
  std::string pattern;
  std::unique_ptr<TGrepSet> set = std::make_unique<TGrepSet>(std::vector<std::string>{""});
};

TGrep::TGrep() : impl_(new Impl) {}

TGrep::~TGrep() { delete impl_; }

void TGrep::SetRegExp(const std::string& pattern) {
  // Compile first, so a rejected pattern leaves the previous one in place.
  auto set = std::make_unique<TGrepSet>(std::vector<std::string>{pattern});
  impl_->set = std::move(set);
  impl_->pattern = pattern;
}

const std::string& TGrep::RegExp() const { return impl_->pattern; }

void TGrep::GrepText(std::string_view cp932Document) {
  // A cancel stops the run under way; the next run starts afresh.
  Cancel = false;
  impl_->set->RunLines(
      cp932Document,
      [&](int32_t lineNo, std::string_view line, uint32_t) {
        if (OnMatch) OnMatch(*this, RE_LineInfo_t{line, lineNo});
      },
      OnPump, &Cancel);
}

}  // namespace kivra
