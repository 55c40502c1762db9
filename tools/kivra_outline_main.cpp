// kivra-outline: the outline of a document by a style of kivra.sys, or the
// lines one pattern matches, on the command line.
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <string_view>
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
#include "jString/jstring.h"
#include "outline/document.h"
#include "outline/extraction.h"
#include "outline/texts_as_written.h"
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

// The document, in either encoding: a file named on the command line, or
// standard input read from the descriptor the tool was given (reopening
// /dev/stdin fails for a pipe made by another user, and for a socket).
Document OpenDocument(const Options& o) {
  if (o.document != kStdinOperand) return Document::Open(o.document);
  return Document::ReadStream(STDIN_FILENO, MessageUtf8With(Msg::kStdinName, {}));
}

// Appends a line in UTF-8: a UTF-8 document's own bytes, a CP932 one's
// converted. A long line goes out a piece at a time, cut between characters,
// so no copy of it is made.
void AppendLineUtf8(const Document& document, std::string_view line, std::string& out) {
  const bool utf8 = document.encoding() == Document::Encoding::kUtf8;
  while (line.size() > kOutputPiece) {
    const size_t cut = utf8 ? kOutputPiece : CharBoundaryAtOrBefore(line, kOutputPiece);
    if (utf8) out.append(line.substr(0, cut)); else AppendCp932AsUtf8(line.substr(0, cut), out);
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
    line.remove_prefix(cut);
  }
  if (utf8) out.append(line); else AppendCp932AsUtf8(line, out);
}

void TellEncoding(const Document& document, StderrMessages& messages) {
  if (document.ReadAsCp932Although()) messages.ShowMessage(Message(Msg::kReadAsCp932), Topmost::Keep);
}

// Every matching line as "number:text", the text as the document wrote it.
// Matching sees the CP932 view of a UTF-8 document (〜 and ～ alike).
int RunGrep(const Options& o, StderrMessages& messages) {
  TGrepSet grep({Utf8ToCp932(o.pattern)});
  const Document document = OpenDocument(o);
  TellEncoding(document, messages);
  bool any = false;
  std::string out;
  out.reserve(2 * kOutputPiece);
  grep.RunLines(document, ScanOptionsFor(document),
                [&](int32_t lineNo, std::string_view line, uint32_t) {
                  any = true;
                  out += std::to_string(lineNo);
                  out += ':';
                  AppendLineUtf8(document, line, out);
                  out += '\n';
                  if (out.size() >= kOutputPiece) {
                    std::fwrite(out.data(), 1, out.size(), stdout);
                    out.clear();
                  }
                });
  std::fwrite(out.data(), 1, out.size(), stdout);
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
      Complain(MessageUtf8With(Msg::kNoStyleTitled, {*o.style, loaded.SystemFilePath}));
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

// JSON string: UTF-8 kept as it is, what JSON cannot hold raw escaped. A
// stray byte of a UTF-8 document (JSON text is UTF-8 throughout) becomes
// U+FFFD; the TSV output keeps it.
std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      const size_t length = Utf8SequenceLength(utf8, i);
      if (length == 0) {
        out += "\xEF\xBF\xBD";
      } else {
        out.append(utf8, i, length);
        i += length - 1;
      }
    } else if (c == '"' || c == '\\') {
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
  const Document document = OpenDocument(o);

  // The tool ends right after its output: freeing the model's tens of
  // thousands of strings one by one would only delay that, so it is never
  // destroyed (it stays reachable, which leak checkers accept).
  alignas(OutlineModel) static unsigned char modelStorage[sizeof(OutlineModel)];
  OutlineModel& m = *new (modelStorage) OutlineModel;
  m.FixedLineNumber = st.FixedLineNumber;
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
             ", \"text\": " + JsonString(TextAsWritten(m, 0, k)) +
             ", \"tree_text\": " + JsonString(TextAsWritten(m, 1, k)) + "}";
    } else {
      // Appended piece by piece: tens of thousands of items, no string of
      // their own each.
      out += line;
      out += '\t';
      out += static_cast<char>('0' + level);
      out += '\t';
      AppendTextAsWritten(m, o.tree ? 1 : 0, k, out);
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
    const int status = o.mode == Mode::Grep         ? RunGrep(o, messages)
                       : o.mode == Mode::ListStyles ? RunListStyles(o, messages)
                                                    : RunOutline(o, messages);
    if (std::fflush(stdout) != 0) {
      Complain(MessageUtf8With(kivra::Msg::kCannotWriteOutput, {}));
      return kExitError;
    }
    return status;
  } catch (const kivra::KivraError& e) {
    std::fflush(stdout);  // what was printed before the error goes out first
    messages.ShowMessage(e.message(), kivra::Topmost::Keep);
    return kExitError;
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    messages.ShowMessage(kivra::Message(kivra::Msg::kOutOfMemory), kivra::Topmost::Keep);
    return kExitError;
  } catch (const std::exception& e) {
    Complain(e.what());
    return kExitError;
  }
}
