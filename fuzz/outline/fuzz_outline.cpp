// Arbitrary documents through the whole extraction: the document rule, the
// one-pass search, sort and merge, heading texts and tree prefixes. The first
// bytes choose the commands and the fixed line; the rest is the document.
// Checks the outline's invariants after every completed run, that the
// heading texts kept during the search are those read afterwards, and that
// the document searched as stored gives the outline of its conversion and
// keeps the headings a UTF-8 document wrote.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/user_messages.h"
#include "jString/codec.h"
#include "outline/document.h"
#include "outline/extraction.h"
#include "outline/outline_model.h"

namespace {

using kivra::OutlineModel;

class SilentMessages : public kivra::IUserMessages {
 public:
  void ShowMessage(const std::string&, kivra::Topmost) override {}
  void SoundBeep(kivra::Beep) override {}
};

const std::vector<std::string>& CommandPool() {
  static const std::vector<std::string> pool = [] {
    std::vector<std::string> p;
    for (const char* utf8 : {"^●", "^◎", "^#", "^##", "^[0-9]+\\.", "^第[0-9０-９]+章", "a",
                             "^$", ".", "[^a]b", "(a|aa)*x", "", "終了:", "^\\x8140"})
      p.push_back(kivra::Utf8ToCp932(utf8));
    return p;
  }();
  return pool;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

bool IsPrefixChar(const std::string& s, size_t i) {
  static const char* const kChars[] = {"\x84\xAC", "\x84\xAB", "\x84\xB0", "\x84\xAF", "\x81\x40"};
  for (const char* c : kChars)
    if (s.compare(i, 2, c) == 0) return true;
  return false;
}

void CheckOutline(const OutlineModel& m) {
  const int n = m.OutlineItemCount;
  Check(n >= 1 && n <= kivra::kMaxCollectedCodes);
  Check(m.MatchCount == n);
  Check(m.OutlineCodes[0] == 0);
  int deepest = 1;
  for (int k = 1; k <= n; ++k) {
    const int level = m.ItemLevel(k);
    Check(level >= 1 && level <= 9);
    if (k > 1) Check(m.OutlineCodes[k] / 10 > m.OutlineCodes[k - 1] / 10);
    if (level > deepest) deepest = level;
    const std::string& text = m.ItemTexts()[k];
    Check(text.find('\r') == std::string::npos && text.find('\n') == std::string::npos);
    const std::string& tree = m.TreeTexts()[k];
    const size_t prefix = 2 * static_cast<size_t>(level);
    Check(tree.size() == prefix + text.size());
    for (size_t i = 0; i < prefix; i += 2) Check(IsPrefixChar(tree, i));
    Check(tree.compare(prefix, std::string::npos, text) == 0);
  }
  Check(m.MaxLevel == deepest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const auto& pool = CommandPool();
  // Byte 0: which commands, one bit each for a window of the pool; byte 1:
  // where the window starts; byte 2: the fixed line (0 and negative mean 1).
  std::vector<std::string> commands{"header"};
  for (int bit = 0; bit < 8; ++bit)
    if (data[0] & (1u << bit)) commands.push_back(pool[(data[1] + bit) % pool.size()]);
  // One model for the whole run, as in the program: a Start overwrites what
  // it uses and leaves the rest of the tables alone.
  static OutlineModel m;
  m.FixedLineNumber = static_cast<int8_t>(data[2]);

  const std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::string document = kivra::DocumentToCp932(bytes);
  SilentMessages messages;
  const auto result = kivra::RunExtraction(m, commands, document, messages);
  if (result == kivra::ExtractionResult::Completed) {
    CheckOutline(m);
    // The texts kept during the pass are those read afterwards.
    static OutlineModel reread;
    std::copy(m.OutlineCodes.begin(), m.OutlineCodes.begin() + m.OutlineItemCount + 2,
              reread.OutlineCodes.begin());
    reread.OutlineItemCount = m.OutlineItemCount;
    kivra::ReadHeadingTexts(reread, document);
    for (int k = 1; k <= m.OutlineItemCount; ++k) Check(reread.ItemTexts()[k] == m.ItemTexts()[k]);
  }

  // The same bytes as a document searched as stored (UTF-8 converted only
  // where the search and the texts need it) give the same outline.
  static OutlineModel stored;
  stored.FixedLineNumber = m.FixedLineNumber;
  const kivra::Document doc = kivra::Document::FromBytes(bytes);
  Check(kivra::RunExtraction(stored, commands, doc, messages) == result);
  if (result == kivra::ExtractionResult::Completed) {
    Check(stored.OutlineItemCount == m.OutlineItemCount);
    for (int k = 1; k <= m.OutlineItemCount + 1; ++k) {
      Check(stored.OutlineCodes[k] == m.OutlineCodes[k]);
      if (k <= m.OutlineItemCount) {
        Check(stored.ItemTexts()[k] == m.ItemTexts()[k]);
        Check(stored.TreeTexts()[k] == m.TreeTexts()[k]);
      }
    }
    // A heading as written is the text its CP932 form came from; a CP932
    // document has none.
    Check(m.Utf8ItemTexts.empty());
    if (doc.encoding() == kivra::Document::Encoding::kCp932) Check(stored.Utf8ItemTexts.empty());
    for (int k = 1; k <= m.OutlineItemCount && static_cast<size_t>(k) < stored.Utf8ItemTexts.size(); ++k)
      Check(kivra::Utf8ToCp932(stored.Utf8ItemTexts[k]) == stored.ItemTexts()[k]);
  }
  return 0;
}
