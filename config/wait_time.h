// The wait time of the system file's "[待ち時間(msec)]" section.
#pragma once

#include <cstdint>
#include <string>

namespace kivra {

// Read at every reading from an application and kept for the jumps that
// follow. Throws ConversionError ("'%s' は整数ではありません") or FileError.
int32_t ReadWaitTime(const std::string& systemFilePath);

// The same over the file's bytes.
int32_t WaitTimeFromBytes(const std::string& bytes);

}  // namespace kivra
