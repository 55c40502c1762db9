/*
 * Finds the executable's folder by resolving a /proc link and cutting the path after its last
 * slash.
 */
#include "config/program_dir.h"

#include <unistd.h>

namespace kivra {

std::string ProgramDir() {
  std::string buffer(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink cuts a long path silently, so a completely filled buffer counts as a failure.
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return "./";
  buffer.resize(static_cast<size_t>(n));
  const size_t slash = buffer.rfind('/');
  return slash == std::string::npos ? "./" : buffer.substr(0, slash + 1);
}

}  // namespace kivra
