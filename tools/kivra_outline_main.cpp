// kivra-outline: the outline of a document by a style of kivra.sys, or the
// lines one pattern matches, on the command line.
#include <cstdio>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/kivra_error.h"
#include "config/messages.h"
#include "config/styles.h"
#include "config/sys_keys.h"
#include "config/system_file.h"
#include "grep/tgrep.h"
#include "jString/codec.h"
#include "outline/extraction.h"
#include "outline/utf8_in_place.h"
#include "platform/memory/huge_page_heap.h"
#include "tools/cli_options.h"
#include "tools/stderr_messages.h"
#include "userfiles/system_file_search.h"

namespace kivra::cli {
namespace {

constexpr int kExitFound = 0;
constexpr int kExitNothingMatched = 1;
constexpr int kExitError = 2;
constexpr size_t kOutputPiece = size_t{64} << 10;


void PrintUtf8Line(std::string line) {
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

void Complain(const std::string& utf8) {
  const std::string text = "kivra-outline: " + utf8 + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// The document's bytes in code page 932. Standard input is read from the
// descriptor the tool was given: reopening /dev/stdin fails for a pipe made
// by another user (runuser, sudo) and for a socket.
// Standard input as it comes, in either encoding.
std::string ReadStdinBytes() {
  std::string bytes;
  char chunk[1 << 16];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;) bytes.append(chunk, got);
  if (std::ferror(stdin)) throw FileError(Utf8ToCp932("標準入力を読めません"));
  return bytes;
}

// The document in code page 932, converted from UTF-8 where it is that.
std::string ReadDocument(const Options& o) {
  if (o.document != kStdinOperand) return LoadDocument(o.document);
  std::string bytes = ReadStdinBytes();
  if (LooksLikeUtf8Document(bytes)) ConvertUtf8InPlace(bytes);
  return bytes;
}

int RunGrep(const Options& o) {
  TGrep grep;
  grep.SetRegExp(Utf8ToCp932(o.pattern));
  const std::string document = ReadDocument(o);
  bool any = false;
  grep.OnMatch = [&any](TGrep&, const RE_LineInfo_t& info) {
    any = true;
    PrintUtf8Line(std::to_string(info.LineNo) + ":" + Cp932ToUtf8(info.Line));
  };
  grep.GrepText(document);
  return any ? kExitFound : kExitNothingMatched;
}

// The system file named on the command line, else the first of the places
// the window looks at; its target and style lists, or a complaint.
bool LoadLists(const Options& o, LoadSystemFileResult& loaded, StderrMessages& messages) {
  const std::string programDir = ProgramDir();
  const std::vector<std::string> places =
      o.systemFile.empty() ? SystemFileCandidates(programDir, UserEnvironment::FromProcess())
                           : std::vector<std::string>{o.systemFile};
  loaded = LoadSystemFile(programDir, places);
  if (loaded.fatalMessage.empty()) return true;
  messages.ShowMessage(loaded.fatalMessage, Topmost::Keep);
  return false;
}

int RunListStyles(const Options& o, StderrMessages& messages) {
  LoadSystemFileResult loaded;
  if (!LoadLists(o, loaded, messages)) return kExitError;
  // The last entry is the search-text pseudo-style, which the file does not list.
  const std::vector<std::string>& styles = loaded.lists.styles;
  for (size_t i = 0; i + 1 < styles.size(); ++i) PrintUtf8Line(Cp932ToUtf8(styles[i]));
  return kExitFound;
}

// Loads the chosen style into `st` the way a Start does; false after a
// complaint when there is nothing to run.
bool LoadStyle(const Options& o, StyleState& st, StderrMessages& messages) {
  LoadSystemFileResult loaded;
  if (!LoadLists(o, loaded, messages)) return false;
  const std::vector<std::string>& titles = loaded.lists.styles;

  std::string searchText;
  int index = static_cast<int>(titles.size()) - 1;
  if (o.style) {
    const std::string wanted = Utf8ToCp932(*o.style);
    index = -1;
    for (size_t i = 0; i < titles.size() && index < 0; ++i)
      if (titles[i] == wanted) index = static_cast<int>(i);
    if (index < 0) {
      Complain("no style titled '" + *o.style + "' in " + loaded.SystemFilePath);
      return false;
    }
  } else {
    searchText = Utf8ToCp932(*o.search);
  }
  SelectStyle(st, index, titles[index], loaded.SystemFilePath, searchText, messages);
  if (st.Memo1.empty()) {
    messages.ShowMessage(Message(Msg::kSelectTypeFirst), Topmost::Suspend);
    return false;
  }
  return true;
}

// JSON string: UTF-8 kept as it is, what JSON cannot hold raw escaped.
std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + '"';
}

int RunOutline(const Options& o, StderrMessages& messages) {
  StyleState st;
  if (!LoadStyle(o, st, messages)) return kExitError;
  const Document document = o.document == kStdinOperand ? Document::FromBytes(ReadStdinBytes())
                                                       : Document::Open(o.document);

  // The tool ends right after its output: freeing the model's tens of
  // thousands of strings one by one would only delay that, so it is never
  // destroyed (it stays reachable, which leak checkers accept).
  alignas(OutlineModel) static unsigned char modelStorage[sizeof(OutlineModel)];
  OutlineModel& m = *new (modelStorage) OutlineModel;
  m.TreeDiagramFlag = st.TreeDiagramFlag;
  m.InitialLevel = st.InitialLevel;
  m.FixedLineNumber = st.FixedLineNumber;
  m.ShownLevel = m.InitialLevel;
  if (RunExtraction(m, st.Memo1, document, messages) == ExtractionResult::NoMatch)
    return kExitNothingMatched;

  // Every level unless one is asked for: a tool's reader filters by level
  // itself more easily than it can ask for the levels it was not shown.
  const int shown = o.level ? *o.level : 9;
  const bool json = o.format == Format::Json;
  std::string out = json ? "[" : "";
  out.reserve(2 * kOutputPiece);
  bool first = true;
  for (int32_t k = 1; k <= m.OutlineItemCount; ++k) {
    const int level = m.ItemLevel(k);
    if (level > shown) continue;
    const std::string line = std::to_string(m.OutlineCodes[k] / 10);
    if (json) {
      out += first ? "\n" : ",\n";
      out += "{\"line\": " + line + ", \"level\": " + std::to_string(level) +
             ", \"text\": " + JsonString(Cp932ToUtf8(m.ItemTexts()[k])) +
             ", \"tree_text\": " + JsonString(Cp932ToUtf8(m.TreeTexts()[k])) + "}";
    } else {
      // Appended piece by piece: tens of thousands of items, no string of
      // their own each.
      out += line;
      out += '\t';
      out += static_cast<char>('0' + level);
      out += '\t';
      AppendCp932AsUtf8(o.tree ? m.TreeTexts()[k] : m.ItemTexts()[k], out);
      out += '\n';
    }
    first = false;
    // Written a piece at a time: one buffer that stays in the cache, rather
    // than a copy of the whole output grown in fresh memory.
    if (out.size() >= kOutputPiece) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  if (json) out += first ? "]\n" : "\n]\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return kExitFound;
}

}  // namespace
}  // namespace kivra::cli

int main(int argc, char** argv) {
  kivra::PreferHugePagesForTheHeap();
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
  if (o.mode == Mode::Version) {
    std::fputs("kivra-outline " KIVRA_VERSION "\n", stdout);
    return kExitFound;
  }
  StderrMessages messages;
  try {
    const int status = o.mode == Mode::Grep         ? RunGrep(o)
                       : o.mode == Mode::ListStyles ? RunListStyles(o, messages)
                                                    : RunOutline(o, messages);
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
