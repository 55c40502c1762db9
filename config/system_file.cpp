// The start-up reader (the target and style lists) and the style-block
// lookup.
#include "config/system_file.h"

#include <sys/stat.h>

#include "common/kivra_error.h"
#include "config/messages.h"
#include "config/sys_keys.h"
#include "config/sys_scan.h"
#include "config/system_file_bytes.h"
#include "jString/codec.h"

namespace kivra {

using sysscan::SkipToLineBeginning;
using sysscan::ValueAfterKey;

bool FindStyleTitle(SysLineReader& reader, int index, std::string& titleLine) {
  const std::string& title = syskeys::Get().title;
  titleLine.clear();
  int seen = -1;
  while (!reader.Eof()) {
    titleLine = reader.ReadLine();
    if (BeginsWith(titleLine, title) && ++seen == index) return true;
  }
  return false;
}

SystemFileLists ListSystemFile(const std::string& bytes) {
  const syskeys::Texts& k = syskeys::Get();
  SystemFileLists lists;

  SysLineReader reader(bytes);
  std::string line;
  SkipToLineBeginning(reader, k.targetSectionStart, line);
  while (!reader.Eof()) {
    line = reader.ReadLine();
    if (BeginsWith(line, k.target)) lists.targets.push_back(ValueAfterKey(line));
    if (BeginsWith(line, k.targetSectionEnd)) break;
  }
  lists.targets.push_back(k.clipboardTarget);

  // Every title line starts a style, also one inside a block whose end line
  // is missing: this keeps the list in step with the style-block lookup,
  // which counts title lines. A title on the very last line is not listed.
  SysLineReader styles(bytes);
  bool haveTitle = SkipToLineBeginning(styles, k.title, line);
  while (haveTitle && !styles.Eof()) {
    lists.styles.push_back(ValueAfterKey(line));
    haveTitle = false;
    while (!styles.Eof()) {
      line = styles.ReadLine();
      if (BeginsWith(line, k.title)) {
        haveTitle = true;
        break;
      }
      if (BeginsWith(line, k.end)) {
        haveTitle = SkipToLineBeginning(styles, k.title, line);
        break;
      }
    }
  }
  return lists;
}

LoadSystemFileResult LoadSystemFile(const std::string& programDir) {
  return LoadSystemFile(programDir, {programDir + "kivra.sys"});
}

LoadSystemFileResult LoadSystemFile(const std::string& programDir,
                                    const std::vector<std::string>& places) {
  const syskeys::Texts& k = syskeys::Get();
  LoadSystemFileResult result;

  for (const std::string& place : places) {
    struct stat st {};
    if (stat(place.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
      result.SystemFilePath = place;
      break;
    }
  }
  if (result.SystemFilePath.empty()) {
    const std::string first = places.empty() ? programDir + "kivra.sys" : places.front();
    result.SystemFilePath = first;
    result.fatalMessage = MessageWith(Msg::kNoSystemFile, {Utf8ToCp932(first)});
    if (places.size() > 1) {
      result.fatalMessage += Message(Msg::kPlacesLookedAt);
      for (const std::string& place : places) result.fatalMessage += "\r\n" + Utf8ToCp932(place);
    }
    return result;
  }
  std::string bytes;
  try {
    bytes = ReadSystemFileBytes(result.SystemFilePath);
  } catch (const FileError& e) {
    // Present but unusable: the program cannot run without it either.
    result.fatalMessage = e.message();
    return result;
  }
  result.lists = ListSystemFile(bytes);
  if (result.lists.styles.empty()) {
    result.fatalMessage = Message(Msg::kNoStyles);
    return result;
  }
  result.lists.styles.push_back(k.readTextStyle);
  return result;
}

}  // namespace kivra
