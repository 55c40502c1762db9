// The system file kivra.sys at start-up: which file is used, and the target
// and style lists it offers; and the style-block lookup. Texts are code page
// 932 bytes.
#pragma once

#include <string>
#include <vector>

#include "config/program_dir.h"  // the programDir LoadSystemFile is given
#include "config/sys_line_reader.h"

namespace kivra {

struct SystemFileLists {
  std::vector<std::string> targets;  // the jump targets, then "クリップボード"
  std::vector<std::string> styles;   // the style titles, then "文字列読み込み"
};

struct LoadSystemFileResult {
  std::string SystemFilePath;
  SystemFileLists lists;
  // Non-empty when the program must end: the missing-file message (a folder
  // in the file's place counts as missing), the file error of a file that is
  // there but cannot be used (ReadSystemFileBytes), or "Kivraのデータがありません".
  // The path in a message is converted to CP932; SystemFilePath itself stays
  // as on disk.
  std::string fatalMessage;
};

// programDir ends with '/'; the file is programDir + "kivra.sys".
LoadSystemFileResult LoadSystemFile(const std::string& programDir);

// The same, from the first of `places` that exists and is no folder. When
// none is, the missing-file message names the first place and, when there
// are several, lists every place looked at.
LoadSystemFileResult LoadSystemFile(const std::string& programDir,
                                    const std::vector<std::string>& places);

// The lists over the file's bytes. The target list ends with
// "クリップボード"; "文字列読み込み" is left off the style list: LoadSystemFile
// appends it once it knows that the file lists a style.
SystemFileLists ListSystemFile(const std::string& bytes);

// The style-block lookup: reads up to the (index+1)-th line that begins with
// "表題:" and returns true with it in titleLine. With fewer title lines it
// returns false and titleLine holds the file's last line.
bool FindStyleTitle(SysLineReader& reader, int index, std::string& titleLine);

}  // namespace kivra
