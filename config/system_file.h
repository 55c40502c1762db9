// The system file kivra.sys: its line reader and the four readers that scan
// it from the top at every use. Texts are code page 932 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kivra {

// Directory of the running executable, ending with '/' ("./" when
// /proc/self/exe cannot be read).
std::string ProgramDir();

// Reads a file whole; throws FileError with a clear CP932 message.
std::string ReadFileBytes(const std::string& path);

// Lines by the system file's rule: a CR ends a line and an LF right after it
// belongs to the line end; a bare LF stays in the line; 0x1A ends the file;
// reading past the end gives an empty line.
class SysLineReader {
 public:
  explicit SysLineReader(std::string bytes);
  std::string ReadLine();
  bool Eof() const;

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

// A line begins with a key when its first bytes are the key's bytes.
bool BeginsWith(std::string_view line, std::string_view key);

struct SystemFileLists {
  std::vector<std::string> targets;  // the jump targets, then "クリップボード"
  std::vector<std::string> styles;   // the style titles, then "文字列読み込み"
};

struct LoadSystemFileResult {
  std::string ProgramDir;
  std::string SystemFilePath;
  SystemFileLists lists;
  // Non-empty when the program must end: the missing-file message (a folder
  // in the file's place counts as missing), the file error of a file that is
  // there but cannot be read, or "Kivraのデータがありません". The path in a
  // message is converted to CP932; SystemFilePath itself stays as on disk.
  std::string fatalMessage;
};

LoadSystemFileResult LoadSystemFile(const std::string& programDir);

// The same, from the first of `places` that is a file (a folder does not
// count). When none is, the missing-file message names the first place and,
// when there are several, lists every place looked at.
LoadSystemFileResult LoadSystemFile(const std::string& programDir,
                                    const std::vector<std::string>& places);

// Throws ConversionError ("'%s' は整数ではありません") or FileError.
int32_t ReadWaitTime(const std::string& systemFilePath);

// One value per requested key (five-byte keys such as "全範:"), empty where
// the block has none. Later blocks of the same name win key by key.
std::vector<std::string> ReadTargetKeys(const std::string& systemFilePath,
                                        const std::string& targetName,
                                        const std::vector<std::string>& keys);

// The same readers over the file's bytes, for callers that hold them already
// (tests, fuzzing). ListSystemFile ends the target list with "クリップボード"
// but leaves "文字列読み込み" off the style list: LoadSystemFile appends it
// once it knows that the file lists a style.
SystemFileLists ListSystemFile(const std::string& bytes);
int32_t WaitTimeFromBytes(const std::string& bytes);
std::vector<std::string> TargetKeysFromBytes(
    const std::string& bytes, const std::string& targetName,
    const std::vector<std::string>& keys);

// The style-block lookup: reads up to the (index+1)-th line that begins with
// "表題:" and returns true with it in titleLine. With fewer title lines it
// returns false and titleLine holds the file's last line.
bool FindStyleTitle(SysLineReader& reader, int index, std::string& titleLine);

// The lenient integer of 初階:/固行: (at most 255 bytes looked at).
int32_t LenientInteger(std::string_view text);
// The strict integer of the wait time; false when the text is no integer.
bool StrictInteger(std::string_view text, int32_t& value);

}  // namespace kivra
