// Values of the requested keys of a target block. The search goes on after
// a block, so a later block of the same name is merged in key by key.
#include "config/target_keys.h"

#include "config/sys_keys.h"
#include "config/sys_scan.h"
#include "config/system_file_snapshot.h"

namespace kivra {

using sysscan::kKeyBytes;
using sysscan::SkipToLineBeginning;
using sysscan::ValueAfterKey;

std::vector<std::string> TargetKeysFromBytes(
    const std::string& bytes, const std::string& targetName,
    const std::vector<std::string>& keys) {
  const syskeys::Texts& k = syskeys::Get();
  std::vector<std::string> values(keys.size());
  const std::string targetLine = k.target + targetName;

  SysLineReader reader(bytes);
  std::string line;
  SkipToLineBeginning(reader, k.targetSectionStart, line);
  while (!reader.Eof()) {
    line = reader.ReadLine();
    if (line == targetLine) {
      // The block runs to its end line; a later block of the same name is
      // read as well and wins key by key.
      while (!reader.Eof()) {
        line = reader.ReadLine();
        const std::string key = line.substr(0, kKeyBytes);
        for (size_t i = 0; i < keys.size(); ++i) {
          if (key == keys[i]) values[i] = ValueAfterKey(line);
        }
        if (key == k.end) break;
      }
    }
    if (BeginsWith(line, k.targetSectionEnd)) break;
  }
  return values;
}

std::vector<std::string> ReadTargetKeys(const std::string& systemFilePath,
                                        const std::string& targetName,
                                        const std::vector<std::string>& keys) {
  return TargetKeysFromBytes(SystemFileBytes(systemFilePath), targetName, keys);
}

}  // namespace kivra
