// kivra-outline: the outline of a document by a style of kivra.sys, or the
// lines one pattern matches, on the command line.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "common/kivra_error.h"
#include "config/messages.h"
#include "config/styles.h"
#include "config/sys_keys.h"
#include "config/system_file.h"
#include "grep/tgrep.h"
#include "jString/codec.h"
#include "outline/extraction.h"
#include "tools/cli_options.h"
#include "tools/stderr_messages.h"

namespace kivra::cli {
namespace {

constexpr int kExitFound = 0;
constexpr int kExitNothingMatched = 1;
constexpr int kExitError = 2;


void PrintUtf8Line(std::string line) {
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

void Complain(const std::string& utf8) {
  const std::string text = "kivra-outline: " + utf8 + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

int RunGrep(const Options& o) {
  TGrep grep;
  grep.SetRegExp(Utf8ToCp932(o.pattern));
  const std::string document = LoadDocument(o.document);
  bool any = false;
  grep.OnMatch = [&any](TGrep&, const RE_LineInfo_t& info) {
    any = true;
    PrintUtf8Line(std::to_string(info.LineNo) + ":" + Cp932ToUtf8(info.Line));
  };
  grep.GrepText(document);
  return any ? kExitFound : kExitNothingMatched;
}

// Loads the chosen style into `st` the way a Start does; false after a
// complaint when there is nothing to run.
bool LoadStyle(const Options& o, StyleState& st, StderrMessages& messages) {
  const std::string systemFile =
      o.systemFile.empty() ? ProgramDir() + "kivra.sys" : o.systemFile;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(systemFile, ec)) {
    messages.ShowMessage(MessageWith(Msg::kNoSystemFile, {Utf8ToCp932(systemFile)}), Topmost::Keep);
    return false;
  }
  std::vector<std::string> titles = ListSystemFile(ReadFileBytes(systemFile)).styles;
  if (titles.empty()) {
    messages.ShowMessage(Message(Msg::kNoStyles), Topmost::Keep);
    return false;
  }
  titles.push_back(syskeys::Get().readTextStyle);

  std::string searchText;
  int index = static_cast<int>(titles.size()) - 1;
  if (o.style) {
    const std::string wanted = Utf8ToCp932(*o.style);
    index = -1;
    for (size_t i = 0; i < titles.size() && index < 0; ++i)
      if (titles[i] == wanted) index = static_cast<int>(i);
    if (index < 0) {
      Complain("no style titled '" + *o.style + "' in " + systemFile);
      return false;
    }
  } else {
    searchText = Utf8ToCp932(*o.search);
  }
  SelectStyle(st, index, titles[index], systemFile, searchText, messages);
  if (st.Memo1.empty()) {
    messages.ShowMessage(Message(Msg::kSelectTypeFirst), Topmost::Suspend);
    return false;
  }
  return true;
}

int RunOutline(const Options& o, StderrMessages& messages) {
  StyleState st;
  if (!LoadStyle(o, st, messages)) return kExitError;
  const Document document = Document::Open(o.document);

  OutlineModel m;
  m.TreeDiagramFlag = st.TreeDiagramFlag;
  m.InitialLevel = st.InitialLevel;
  m.FixedLineNumber = st.FixedLineNumber;
  m.ShownLevel = m.InitialLevel;
  if (RunExtraction(m, st.Memo1, document, messages) == ExtractionResult::NoMatch)
    return kExitNothingMatched;

  const int shown = o.level ? *o.level : m.ShownLevel;
  const auto& texts = o.tree ? m.TreeTexts() : m.ItemTexts();
  for (int32_t k = 1; k <= m.OutlineItemCount; ++k) {
    const int level = m.ItemLevel(k);
    if (level > shown) continue;
    PrintUtf8Line(std::to_string(m.OutlineCodes[k] / 10) + '\t' + std::to_string(level) + '\t' +
                  Cp932ToUtf8(texts[k]));
  }
  return kExitFound;
}

}  // namespace
}  // namespace kivra::cli

int main(int argc, char** argv) {
  using namespace kivra::cli;
  Options o;
  try {
    o = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    Complain(e.reason);
    std::fputs(kUsage, stderr);
    return kExitError;
  }
  if (o.mode == Mode::Help) {
    std::fputs(kUsage, stdout);
    return kExitFound;
  }
  StderrMessages messages;
  try {
    const int status = o.mode == Mode::Grep ? RunGrep(o) : RunOutline(o, messages);
    if (std::fflush(stdout) != 0) {
      Complain("cannot write the output");
      return kExitError;
    }
    return status;
  } catch (const kivra::KivraError& e) {
    messages.ShowMessage(e.message(), kivra::Topmost::Keep);
    return kExitError;
  } catch (const std::exception& e) {
    Complain(e.what());
    return kExitError;
  }
}
