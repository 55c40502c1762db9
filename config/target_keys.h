// The keystroke scripts of one jump target's block.
#pragma once

#include <string>
#include <vector>

namespace kivra {

// One value per requested key (five-byte keys such as "全範:"), empty where
// the block has none. Later blocks of the same name win key by key. Throws
// FileError.
std::vector<std::string> ReadTargetKeys(const std::string& systemFilePath,
                                        const std::string& targetName,
                                        const std::vector<std::string>& keys);

// The same over the file's bytes.
std::vector<std::string> TargetKeysFromBytes(
    const std::string& bytes, const std::string& targetName,
    const std::vector<std::string>& keys);

}  // namespace kivra
